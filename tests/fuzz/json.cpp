// The JSON reader: the check without building accepts whatever it reads, and more only where
// JSON's grammar allows what the reader refuses; its memory estimate bounds it exactly; it builds
// what the library builds; whatever it accepts prints, and the printed text (compact, and as
// orvo prints results) reads back to an equal value.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "check.hpp"
#include "core/json.hpp"
#include "core/json_check.hpp"

namespace {

// Whether a text the check accepted holds valid JSON the reader refuses: a surrogate escape
// that is not half of a pair, or a number beyond a double's range.
bool beyond_the_reader(const std::string& text) {
  auto escape = [&](std::size_t at) -> long {  // the code of a \uXXXX at `at`, else -1
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    return std::strtol(text.substr(at + 2, 4).c_str(), nullptr, 16);
  };
  bool in_string = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (in_string && c == '\\') {
      const long code = escape(i);
      if (code >= 0xDC00 && code <= 0xDFFF) return true;
      if (code >= 0xD800 && code <= 0xDBFF) {
        const long low = escape(i + 6);
        if (low < 0xDC00 || low > 0xDFFF) return true;
        i += 6;
      }
      i += code >= 0 ? 6 : 2;
    } else if (c == '"') {
      in_string = !in_string;
      ++i;
    } else if (!in_string && (c == '-' || (c >= '0' && c <= '9'))) {
      std::size_t end = std::min(text.find_first_not_of("+-.eE0123456789", i), text.size());
      if (std::isinf(std::strtod(text.substr(i, end - i).c_str(), nullptr))) return true;
      i = end;
    } else {
      ++i;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = orvo::try_parse_json(orvo::fuzz::as_text(data, size));
  // What the reader reads the check accepts (so what the check refuses the reader refuses); the
  // check accepts more only of what JSON's grammar allows and the reader does not.
  const std::string text = orvo::fuzz::as_text(data, size);
  const orvo::JsonFault fault = orvo::check_json(text);
  FUZZ_CHECK(!value || fault == orvo::JsonFault::none);
  FUZZ_CHECK(value || fault != orvo::JsonFault::none || beyond_the_reader(text));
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
