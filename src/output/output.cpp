#include "output/output.hpp"
#include "core/text.hpp"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>

namespace orvo::output {

const std::string FIELDS_HELP =
    "Comma-separated list of API fields to fetch, overriding the default set (e.g. "
    "'name,status,created_time'). Master escape hatch for requesting any Velora API field the "
    "dedicated flags/columns don't cover; names are passed straight to the API, which errors on "
    "unknown fields.";

bool is_tty(const Io& io) { return io.out_tty; }

namespace {

constexpr std::size_t kChunk = 1 << 16;
// Every line of a table is padded to the widest cell of each column, so one very wide cell
// makes the whole table that wide: a table whose text, header and separator lines included,
// would pass this size is refused before a line is built.
constexpr std::size_t kMaxTableBytes = std::size_t{256} << 20;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Code points in a UTF-8 text: every byte that does not continue a sequence.
std::size_t width_of(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// A float as cells show it: shortest round-trip digits, fixed notation while the decimal
// point lies within 16 digits, otherwise an exponent with a sign and at least two digits.
std::string float_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  std::string sign;
  if (!sci.empty() && sci[0] == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  auto e_pos = sci.find('e');
  std::string mantissa = sci.substr(0, e_pos);
  int exponent = std::stoi(sci.substr(e_pos + 1));
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;
  int decpt = exponent + 1;  // value = 0.<digits> x 10^decpt
  if (decpt > -4 && decpt <= 16) {
    std::string out;
    if (decpt <= 0) {
      out = "0." + std::string(-decpt, '0') + digits;
    } else if (static_cast<std::size_t>(decpt) >= digits.size()) {
      out = digits + std::string(decpt - digits.size(), '0') + ".0";
    } else {
      out = digits.substr(0, decpt) + "." + digits.substr(decpt);
    }
    return sign + out;
  }
  std::string out = digits.substr(0, 1);
  if (digits.size() > 1) out += "." + digits.substr(1);
  std::string exp_digits = std::to_string(std::abs(exponent));
  if (exp_digits.size() < 2) exp_digits = "0" + exp_digits;
  return sign + out + "e" + (exponent < 0 ? "-" : "+") + exp_digits;
}

void append_value(std::string& out, const Json& value, bool nested) {
  switch (value.type()) {
    case Json::value_t::string:
      if (nested) out += quoted(value.get_ref<const std::string&>());
      else text::append_printable(out, value.get_ref<const std::string&>());
      break;
    case Json::value_t::null:
      out += "None";
      break;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "True" : "False";
      break;
    case Json::value_t::number_integer:
      out += std::to_string(value.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      break;
    case Json::value_t::number_float:
      out += float_text(value.get<double>());
      break;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ", ";
        first = false;
        append_value(out, item, true);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ", ";
        first = false;
        out += quoted(key);
        out += ": ";
        append_value(out, item, true);
      }
      out += '}';
      break;
    }
    default:
      out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

// The first byte of `text` from `from` on that is DEL or beyond ASCII, or its size. Eight bytes
// at a time: such a byte shows its high bit in the word, or in the word plus one in each byte.
std::size_t beyond_ascii(const std::string& text, std::size_t from) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  std::size_t i = from;
  for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    if (((word | (word + ones)) & highs) != 0) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x7F) ++i;
  return i;
}

// Rewrites JSON text written in UTF-8, from `from` on, with DEL and every character beyond ASCII
// as a \u escape (a pair of them beyond U+FFFF), in lower-case hex, as the library writes them
// itself. The library writes well-formed UTF-8 (what is not, it replaces with U+FFFD); a byte
// that still is not would be written as U+FFFD too.
void escape_beyond_ascii(std::string& out, std::size_t from) {
  std::size_t first = beyond_ascii(out, from);
  if (first == out.size()) return;
  const std::string text = out.substr(first);
  out.resize(first);
  static const char* hex = "0123456789abcdef";
  auto escape = [&](std::uint32_t unit) {
    const char code[] = {'\\', 'u', hex[unit >> 12], hex[(unit >> 8) & 0xF], hex[(unit >> 4) & 0xF],
                         hex[unit & 0xF]};
    out.append(code, 6);
  };
  for (std::size_t run = 0, i = 0;; run = i) {
    i = beyond_ascii(text, i);
    out.append(text, run, i - run);
    if (i == text.size()) break;
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0x7F) {
      escape(lead);
      ++i;
    } else if (std::size_t n = text::utf8_sequence(text, i); n == 0) {
      escape(0xFFFD);
      ++i;
    } else {
      std::uint32_t code = lead & (0x7F >> n);
      for (std::size_t k = 1; k < n; ++k)
        code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      if (code < 0x10000) {
        escape(code);
      } else {
        code -= 0x10000;
        escape(0xD800 + (code >> 10));
        escape(0xDC00 + (code & 0x3FF));
      }
      i += n;
    }
  }
}

void pad_to(std::string& line, const std::string& text, std::size_t width) {
  line += text;
  std::size_t w = width_of(text);
  if (w < width) line.append(width - w, ' ');
}

// Pieces of outside text are made printable where they go into a message; this catches any
// control character left, keeping the line breaks our own messages put between their lines.
void write_message(Io& io, const std::string& message, const char* colour) {
  std::string shown = text::printable(message, '\n');
  if (io.err_tty && colour) {
    io.err << "\x1b[" << colour << 'm' << shown << "\x1b[0m\n";
  } else {
    io.err << shown << '\n';
  }
  io.err.flush();
}

}  // namespace

std::string quoted(const std::string& text) {
  char quote = (text.find('\'') != std::string::npos && text.find('"') == std::string::npos)
                   ? '"'
                   : '\'';
  const char backslashed[] = {quote, '\\'};
  std::string out(1, quote);
  text::append_printable(out, text, std::string_view(backslashed, 2));
  out += quote;
  return out;
}

std::string cell_text(const Json& value) {
  std::string out;
  append_value(out, value, false);
  return out;
}

std::optional<Columns> parse_fields(const std::optional<std::string>& fields) {
  if (!fields || fields->empty()) return std::nullopt;
  Columns names;
  std::size_t start = 0;
  const std::string& text = *fields;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::size_t b = start, e = comma;
    while (b < e && is_blank(text[b])) ++b;
    while (e > b && is_blank(text[e - 1])) --e;
    if (e > b) names.emplace_back(text.substr(b, e - b));
    start = comma + 1;
  }
  if (names.empty()) return std::nullopt;
  return names;
}

void render(Io& io, const Rows& data, const std::string& output_format,
            const std::optional<Columns>& columns) {
  if (data.empty()) {
    write_message(io, "No results.", nullptr);
    return;
  }
  // Output is built in chunks: one huge string would cost more in copies and page faults
  // than the rendering itself.
  std::string out;
  auto flush_if_full = [&] {
    if (out.size() >= kChunk) {
      io.out.write(out.data(), static_cast<std::streamsize>(out.size()));
      out.clear();
    }
  };

  if (output_format == "json") {
    // Each row is written at the array's indentation level, without copying the result set.
    // The library writes its texts as UTF-8 here, and the characters beyond ASCII are escaped
    // after: its own escaping formats each one with snprintf, which took most of the time of a
    // list in a script beyond ASCII.
    out = "[\n";
    nlohmann::detail::serializer<Json> serializer(
        nlohmann::detail::output_adapter<char>(out), ' ', Json::error_handler_t::replace);
    for (std::size_t r = 0; r < data.size(); ++r) {
      out += "  ";
      const std::size_t row = out.size();
      serializer.dump(data[r], true, false, 2, 2);
      escape_beyond_ascii(out, row);
      out += r + 1 < data.size() ? ",\n" : "\n";
      flush_if_full();
    }
    out += "]\n";
  } else {
    Columns cols;
    if (columns) {
      cols = *columns;
    } else {
      for (const auto& [key, value] : data.front().items()) cols.push_back(key);
    }

    if (output_format == "plain") {
      for (const auto& row : data) {
        for (std::size_t c = 0; c < cols.size(); ++c) {
          if (c) out += '\t';
          auto it = row.find(cols[c]);
          if (it != row.end()) append_value(out, *it, false);
        }
        out += '\n';
        flush_if_full();
      }
    } else {
      // The widths in a first pass, so that they are known before the first line. Cell texts
      // are made again as the lines are written: kept, they would take as much memory as the
      // table's own text.
      Columns headers;
      for (const auto& col : cols) headers.push_back(text::printable(text::upper(col)));
      std::vector<std::size_t> widths;
      // The bytes of every line beyond its width: what characters of several bytes add.
      std::size_t beyond = 0;
      for (const auto& header : headers) {
        widths.push_back(width_of(header));
        beyond += header.size() - widths.back();
      }
      std::string cell;
      auto cell_at = [&](const Row& row, std::size_t c) -> const std::string& {
        cell.clear();
        auto it = row.find(cols[c]);
        if (it != row.end()) append_value(cell, *it, false);
        return cell;
      };
      for (const auto& row : data) {
        for (std::size_t c = 0; c < cols.size(); ++c) {
          std::size_t width = width_of(cell_at(row, c));
          widths[c] = std::max(widths[c], width);
          beyond += cell.size() - width;
        }
      }
      // Every line is as wide as the widest cells, in bytes as written: the header, the
      // separator and the rows.
      std::size_t line_width = cols.empty() ? 0 : 2 * (cols.size() - 1);
      for (std::size_t width : widths) line_width += width;
      const std::size_t lines = data.size() + 2;
      if (line_width + 1 > (kMaxTableBytes - std::min(beyond, kMaxTableBytes)) / lines)
        throw std::runtime_error(
            "the table is too large to show (" + std::to_string(data.size()) + " rows " +
            std::to_string(line_width) + " characters wide would take more than " +
            std::to_string(kMaxTableBytes >> 20) +
            " MiB); use --limit, or --output plain or json");
      auto line = [&](auto text_of) {
        for (std::size_t c = 0; c < cols.size(); ++c) {
          if (c) out += "  ";
          pad_to(out, text_of(c), widths[c]);
        }
        out += '\n';
        flush_if_full();
      };
      line([&](std::size_t c) -> const std::string& { return headers[c]; });
      line([&](std::size_t c) { return std::string(widths[c], '-'); });
      for (const auto& row : data)
        line([&](std::size_t c) -> const std::string& { return cell_at(row, c); });
    }
  }
  io.out.write(out.data(), static_cast<std::streamsize>(out.size()));
  io.out.flush();
}

void echo_success(Io& io, const std::string& message) { write_message(io, message, "32"); }

void echo_error(Io& io, const std::string& message) {
  write_message(io, "Error: " + message, "31");
}

void echo_note(Io& io, const std::string& message) { write_message(io, message, nullptr); }

}  // namespace orvo::output
