// The JSON reader: the check without building agrees with it, whatever it accepts prints, and the printed text (compact, and as orvo
// prints results) reads back to an equal value.
#include "check.hpp"
#include "core/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = orvo::try_parse_json(orvo::fuzz::as_text(data, size));
  // The check that builds nothing judges as the reader does.
  FUZZ_CHECK(orvo::is_json(orvo::fuzz::as_text(data, size)) == value.has_value());
  if (!value) return 0;
  // The count bounding platform answers is exact: the value parses at it and not below it.
  std::size_t values = 0;
  orvo::parse_json(orvo::fuzz::as_text(data, size), {}, &values);
  FUZZ_CHECK(values > 0);
  FUZZ_CHECK(orvo::try_parse_json(orvo::fuzz::as_text(data, size), {values, SIZE_MAX}) == value);
  FUZZ_CHECK(!orvo::try_parse_json(orvo::fuzz::as_text(data, size), {values - 1, SIZE_MAX}));
  for (const std::string& printed : {value->dump(), value->dump(2, ' ', true)}) {
    auto again = orvo::try_parse_json(printed);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *value);
  }
  return 0;
}
