// The JSON reader: the check without building agrees with it, its memory estimate bounds it
// exactly, whatever it accepts prints, and the printed text (compact, and as orvo prints
// results) reads back to an equal value.
#include "check.hpp"
#include "core/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = orvo::try_parse_json(orvo::fuzz::as_text(data, size));
  // The check that builds nothing judges as the reader does.
  FUZZ_CHECK(orvo::is_json(orvo::fuzz::as_text(data, size)) == value.has_value());
  if (!value) return 0;
  // The memory bounding platform answers is estimated exactly: the value parses at the most
  // its building takes and not below it (a lone number, true, false or null takes nothing apart
  // from its place), and what it holds once built is no more.
  std::size_t memory = 0, peak = 0;
  orvo::parse_json(orvo::fuzz::as_text(data, size), {}, &memory, &peak);
  FUZZ_CHECK(memory <= peak);
  FUZZ_CHECK(orvo::try_parse_json(orvo::fuzz::as_text(data, size), {peak, SIZE_MAX}) == value);
  FUZZ_CHECK((peak == 0) == !(value->is_string() || value->is_structured()));
  if (peak > 0)
    FUZZ_CHECK(!orvo::try_parse_json(orvo::fuzz::as_text(data, size), {peak - 1, SIZE_MAX}));
  // It builds what the library's own parser builds, members in their order.
  FUZZ_CHECK(*value == nlohmann::ordered_json::parse(orvo::fuzz::as_text(data, size)));
  for (const std::string& printed : {value->dump(), value->dump(2, ' ', true)}) {
    auto again = orvo::try_parse_json(printed);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *value);
  }
  return 0;
}
