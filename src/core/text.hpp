#pragma once
// Small text helpers every layer shares (ASCII case rules, as the platform's enums are).
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::text {

inline std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

inline std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Without leading and trailing white space.
inline std::string trim(const std::string& text) {
  const char* blanks = " \t\n\r\f\v";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

inline bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

inline std::string join(const std::vector<std::string>& items, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += items[i];
  }
  return out;
}

// The value of a hex digit, -1 for another byte.
inline int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of the `digits` hex digits at `p` (`left` bytes there); -1 when one is not a hex
// digit, -2 when the text ends before them.
inline long hex_value(const char* p, std::size_t left, std::size_t digits) {
  long value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    if (i == left) return -2;
    int digit = hex_digit(p[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// Writes the UTF-8 bytes of `code` (at most U+10FFFF) to `out`; returns how many (1 to 4).
inline std::size_t utf8_encode(char32_t code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  std::size_t n = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  for (std::size_t k = n - 1; k > 0; --k, code >>= 6)
    out[k] = static_cast<char>(0x80 | (code & 0x3F));
  out[0] = static_cast<char>((0xF00 >> n) | code);
  return n;
}

inline void append_utf8(std::string& out, char32_t code) {
  char bytes[4];
  out.append(bytes, utf8_encode(code, bytes));
}

// Length of the well-formed UTF-8 sequence at `at` (2 to 4), 0 when there is none.
inline std::size_t utf8_sequence(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC2 || lead > 0xF4 || at + n > text.size()) return 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = at + 2; i < at + n; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return n;
}

// Appends `text` with what could drive a terminal written as escapes: control characters (C0,
// DEL, and C1 as the code points U+0080..U+009F) as \t, \n, \r or \xHH, and bytes that are not
// well-formed UTF-8 as \xHH. Bytes in `backslashed` get a backslash before them (the quote and
// the backslash of a quoted text); `keep` passes unchanged (the line breaks of our own messages
// of several lines), 0 for none. Everything else is copied in runs.
inline void append_printable(std::string& out, std::string_view text,
                             std::string_view backslashed = {}, char keep = 0) {
  static const char* hex = "0123456789abcdef";
  auto escape = [&](unsigned char c) {
    const char code[] = {'\\', 'x', hex[c >> 4], hex[c & 0xF]};
    out.append(code, 4);
  };
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool plain = c >= 0x20 && c < 0x7F &&
                 backslashed.find(static_cast<char>(c)) == std::string_view::npos;
    if (plain || (keep != 0 && c == static_cast<unsigned char>(keep))) {
      ++i;
      continue;
    }
    std::size_t n = c >= 0x80 ? utf8_sequence(text, i) : 0;
    if (n > 0 && !(c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
      i += n;
      continue;
    }
    out.append(text.substr(run, i - run));
    if (n > 0) {  // C1: U+0080..U+009F
      escape(static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else {
      if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else if (c == '\t') out += "\\t";
      else if (c < 0x20 || c >= 0x7F) escape(c);
      else {
        out += '\\';
        out += static_cast<char>(c);
      }
      ++i;
    }
    run = i;
  }
  out.append(text.substr(run));
}

// A text from outside (the platform, the command line) made safe to print as part of a line:
// see append_printable. `keep` is for messages whose own line breaks must stay.
inline std::string printable(std::string_view text, char keep = 0) {
  std::string out;
  out.reserve(text.size());
  append_printable(out, text, {}, keep);
  return out;
}

// How much of an outside text an error message quotes.
inline constexpr std::size_t kExcerptBytes = 200;

// At most `limit` bytes of `text`, cut before a UTF-8 sequence, with "…" added when cut.
inline std::string cut(std::string_view text, std::size_t limit = kExcerptBytes) {
  if (text.size() <= limit) return std::string(text);
  std::size_t end = limit;
  for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;
       ++back)
    --end;
  return std::string(text.substr(0, end)) + "\u2026";
}

// A text from outside as it may stand inside one of our messages: cut, then printable.
inline std::string excerpt(std::string_view text, std::size_t limit = kExcerptBytes) {
  return printable(cut(text, limit));
}

// A size as messages give it: "64 MiB" when a whole number of MiB, else "<n> bytes".
inline std::string size_text(std::size_t bytes) {
  constexpr std::size_t mib = std::size_t{1} << 20;
  if (bytes >= mib && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// A text as one query value of a URL: every byte but A-Z a-z 0-9 - . _ ~ as %XX.
inline std::string percent_encode(const std::string& text) {
  const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

}  // namespace orvo::text
