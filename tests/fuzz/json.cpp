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
  // The memory bounding platform answers is estimated exactly: the value parses at it and not
  // below it (a lone number, true, false or null takes nothing apart from its place).
  std::size_t memory = 0;
  orvo::parse_json(orvo::fuzz::as_text(data, size), {}, &memory);
  FUZZ_CHECK(orvo::try_parse_json(orvo::fuzz::as_text(data, size), {memory, SIZE_MAX}) == value);
  FUZZ_CHECK((memory == 0) == !(value->is_string() || value->is_structured()));
  if (memory > 0)
    FUZZ_CHECK(!orvo::try_parse_json(orvo::fuzz::as_text(data, size), {memory - 1, SIZE_MAX}));
  for (const std::string& printed : {value->dump(), value->dump(2, ' ', true)}) {
    auto again = orvo::try_parse_json(printed);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *value);
  }
  return 0;
}
