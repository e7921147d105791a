#pragma once
// JSON text judged and read without building a value. The library's own check is stricter than
// JSON's grammar (RFC 8259), which allows a lone surrogate escape and a number of any
// magnitude: a text printed as received is judged by the grammar, so valid JSON still prints.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/text.hpp"

namespace orvo {

// What is wrong with a text as JSON: nothing, its grammar, nesting deeper than kMaxJsonDepth,
// or bytes that are not well-formed UTF-8.
enum class JsonFault { none, syntax, nesting, utf8 };

// The first fault of `text` in reading order, by JSON's grammar, with well-formed UTF-8
// everywhere (as the reader judges it) and a leading byte order mark allowed (as the reader
// skips it). One pass, no recursion, nothing allocated: a 64 MiB answer costs one read of it.
inline JsonFault check_json(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  auto digit = [&](std::size_t at) { return at < n && text[at] >= '0' && text[at] <= '9'; };
  // A byte the grammar allows nowhere at i (or the text ended): bytes that are not UTF-8 are
  // named as such.
  auto unexpected = [&] {
    return i < n && byte(i) >= 0x80 && text::utf8_sequence(text, i) == 0 ? JsonFault::utf8
                                                                         : JsonFault::syntax;
  };
  // The string whose opening quote is at i; i ends after its closing quote.
  auto skip_string = [&] {
    for (++i; i < n;) {
      const unsigned char c = byte(i);
      if (c == '"') {
        ++i;
        return JsonFault::none;
      }
      if (c == '\\') {
        ++i;
        if (i == n) break;
        if (text[i] == 'u') {
          for (int k = 0; k < 4; ++k)
            if (++i == n || text::hex_digit(text[i]) < 0) return unexpected();
          ++i;
        } else if (std::string_view("\"\\/bfnrt").find(text[i]) != std::string_view::npos) {
          ++i;
        } else {
          return unexpected();
        }
      } else if (c < 0x20) {
        return JsonFault::syntax;
      } else if (c < 0x80) {
        ++i;
      } else {
        std::size_t length = text::utf8_sequence(text, i);
        if (length == 0) return JsonFault::utf8;
        i += length;
      }
    }
    return JsonFault::syntax;
  };
  // The number at i, of any magnitude; i ends after it. False where the grammar breaks, at i.
  auto skip_number = [&] {
    if (text[i] == '-') ++i;
    if (!digit(i)) return false;
    if (text[i] == '0') ++i;
    else while (digit(i)) ++i;
    if (i < n && text[i] == '.') {
      if (!digit(++i)) return false;
      while (digit(i)) ++i;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
      if (++i < n && (text[i] == '+' || text[i] == '-')) ++i;
      if (!digit(i)) return false;
      while (digit(i)) ++i;
    }
    return true;
  };

  // Which of the open containers are objects, one bit each, outermost first.
  std::uint64_t objects[(kMaxJsonDepth + 63) / 64] = {};
  int depth = 0;
  auto in_object = [&] {
    const int top = depth - 1;
    return (objects[top / 64] >> (top % 64) & 1) != 0;
  };
  enum { value, first_value, key, first_key, colon, after } expect = value;
  for (;;) {
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    if (i == n) return expect == after && depth == 0 ? JsonFault::none : JsonFault::syntax;
    const char c = text[i];
    switch (expect) {
      case after:
        if (depth == 0) return unexpected();
        if (c == ',') {
          ++i;
          expect = in_object() ? key : value;
        } else if (c == (in_object() ? '}' : ']')) {
          ++i;
          --depth;
        } else {
          return unexpected();
        }
        continue;
      case colon:
        if (c != ':') return unexpected();
        ++i;
        expect = value;
        continue;
      case first_key:
      case key:
        if (expect == first_key && c == '}') {
          ++i;
          --depth;
          expect = after;
          continue;
        }
        if (c != '"') return unexpected();
        if (JsonFault fault = skip_string(); fault != JsonFault::none) return fault;
        expect = colon;
        continue;
      case first_value:
        if (c == ']') {
          ++i;
          --depth;
          expect = after;
          continue;
        }
        break;
      case value:
        break;
    }
    if (c == '[' || c == '{') {
      if (depth == kMaxJsonDepth) return JsonFault::nesting;
      std::uint64_t& word = objects[depth / 64];
      const std::uint64_t bit = std::uint64_t{1} << (depth % 64);
      word = c == '{' ? word | bit : word & ~bit;
      ++depth;
      ++i;
      expect = c == '{' ? first_key : first_value;
      continue;
    }
    expect = after;
    if (c == '"') {
      if (JsonFault fault = skip_string(); fault != JsonFault::none) return fault;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      if (!skip_number()) return unexpected();
    } else if (text.substr(i, 4) == "true" || text.substr(i, 4) == "null") {
      i += 4;
    } else if (text.substr(i, 5) == "false") {
      i += 5;
    } else {
      return unexpected();
    }
  }
}

// How a message names a fault. `expected`, what the text should have been, stands for a fault
// of grammar, and for none (a text that is JSON, but not of the kind expected).
inline std::string json_fault_text(JsonFault fault, const std::string& expected) {
  switch (fault) {
    case JsonFault::nesting:
      return "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    case JsonFault::utf8:
      return "not valid UTF-8";
    default:
      return expected;
  }
}

// The character a short escape stands for ('n' in "\\n": a line feed), 0 for another byte.
inline char json_short_escape(char c) {
  switch (c) {
    case '"': case '\\': case '/': return c;
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
  }
}

// The text that the contents of a JSON string literal (what stands between its quotes) stand
// for: escapes decoded, every other byte as it is. A surrogate escape that is not half of a
// pair stands for U+FFFD, and a backslash that begins no escape for itself: a literal of any
// shape can be searched, whether the reader would take it or not. Linear.
inline std::string decode_json_string(std::string_view contents) {
  // The 4 hex digits at `at`, -1 when there are none.
  auto hex4 = [&](std::size_t at) -> long {
    if (at > contents.size()) return -1;
    return std::max(-1L, text::hex_value(contents.data() + at, contents.size() - at, 4));
  };
  std::string out;
  out.reserve(contents.size());
  for (std::size_t i = 0; i < contents.size();) {
    if (contents[i] != '\\' || i + 1 == contents.size()) {
      out += contents[i];
      ++i;
      continue;
    }
    const char next = contents[i + 1];
    if (const char decoded = json_short_escape(next)) {
      out += decoded;
      i += 2;
      continue;
    }
    long code = next == 'u' ? hex4(i + 2) : -1;
    if (code < 0) {
      out += '\\';
      ++i;
      continue;
    }
    i += 6;
    if (code >= 0xD800 && code <= 0xDBFF) {
      const long low = contents.substr(i, 2) == "\\u" ? hex4(i + 2) : -1;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        i += 6;
      } else {
        code = 0xFFFD;
      }
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    text::append_utf8(out, static_cast<char32_t>(code));
  }
  return out;
}

}  // namespace orvo
