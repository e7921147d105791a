#pragma once
// Parsing JSON that comes from outside (option values, files, platform answers). Nesting beyond
// kMaxJsonDepth and numbers beyond a double's range are refused as parse errors: every value we
// hold can then be copied and printed without exhausting the stack, and every caller handles
// one kind of error. Platform answers are also bounded in what they build (JsonBounds).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/text.hpp"

namespace orvo {

inline constexpr int kMaxJsonDepth = 512;

// How deeply the text nests arrays and objects, found with one cheap pass (strings skipped).
inline int json_nesting(const std::string& text) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// What parsing a text from outside may build. Its length bounds the memory poorly: 64 MiB of
// "0," make 32 million values, each taking many times its text.
struct JsonBounds {
  // The values built, weighed: every value and every member name 1 (an object or an array 2,
  // for its container), and a string or a name 1 more for every 8 bytes it may take printed:
  // a control character counts 6 bytes, any other byte beyond ASCII 3, others 1.
  std::size_t max_values = SIZE_MAX;
  // The members of one object: each member name is looked up among those before it, so a wide
  // object takes time quadratic in its width.
  std::size_t max_members = SIZE_MAX;
};

// A text that goes past its JsonBounds; what() says which bound ("more than N values", "an
// object of more than N members").
class JsonTooLarge : public std::runtime_error {
 public:
  JsonTooLarge(const std::string& what, bool members)
      : std::runtime_error(what), members_(members) {}
  bool members() const { return members_; }  // the width of one object, not the volume

 private:
  bool members_;
};

// Builds the value as the library's own parser does, counting as it goes: past a bound the
// parse ends there, before the rest is built.
class JsonCountingBuilder {
 public:
  using Json = nlohmann::ordered_json;
  JsonCountingBuilder(Json& root, const JsonBounds& bounds) : dom_(root), bounds_(bounds) {}
  std::size_t values() const { return values_; }

  bool null() { return add(1) && dom_.null(); }
  bool boolean(bool value) { return add(1) && dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) {
    return add(1) && dom_.number_integer(value);
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    return add(1) && dom_.number_unsigned(value);
  }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return add(1) && dom_.number_float(value, text);
  }
  bool string(Json::string_t& value) { return add(text(value)) && dom_.string(value); }
  bool binary(Json::binary_t& value) { return add(1 + value.size() / 8) && dom_.binary(value); }
  bool start_object(std::size_t count) {
    members_.push_back(0);
    return add(2) && dom_.start_object(count);
  }
  bool key(Json::string_t& name) {
    if (++members_.back() > bounds_.max_members)
      too_large("an object of more than " + std::to_string(bounds_.max_members) + " members",
                true);
    return add(text(name)) && dom_.key(name);
  }
  bool end_object() {
    members_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t count) { return add(2) && dom_.start_array(count); }
  bool end_array() { return dom_.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return dom_.parse_error(position, token, error);
  }

 private:
  // Printed text can be several times the text: escaped in a table, in six-byte escapes in
  // JSON output.
  static std::size_t text(const std::string& value) {
    static constexpr auto printed = [] {
      std::array<unsigned char, 256> bytes{};
      for (int c = 0; c < 256; ++c) bytes[c] = c < 0x20 || c == 0x7F ? 6 : c >= 0x80 ? 3 : 1;
      return bytes;
    }();
    std::size_t length = 0;
    for (unsigned char c : value) length += printed[c];
    return 1 + length / 8;
  }
  bool add(std::size_t weight) {
    values_ += weight;
    if (values_ > bounds_.max_values)
      too_large("more than " + std::to_string(bounds_.max_values) + " values", false);
    return true;
  }
  [[noreturn, gnu::cold, gnu::noinline]] static void too_large(const std::string& what,
                                                               bool members) {
    throw JsonTooLarge(what, members);
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  const JsonBounds bounds_;
  std::size_t values_ = 0;
  std::vector<std::size_t> members_;  // of each open object, innermost last
};

// Throws nlohmann::ordered_json::parse_error, or JsonTooLarge past `bounds`; `values` receives
// the weight of what was built.
inline nlohmann::ordered_json parse_json(const std::string& text, const JsonBounds& bounds = {},
                                         std::size_t* values = nullptr) {
  using Json = nlohmann::ordered_json;
  if (json_nesting(text) > kMaxJsonDepth)
    throw Json::parse_error::create(
        101, 0, "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels", nullptr);
  try {
    Json result;
    JsonCountingBuilder builder(result, bounds);
    Json::sax_parse(text, &builder);
    if (values) *values = builder.values();
    return result;
  } catch (const Json::out_of_range& error) {
    // "[json.exception.out_of_range.406] number overflow parsing '1e999'"
    std::string what = error.what();
    auto end = what.find("] ");
    throw Json::parse_error::create(101, 0, end == std::string::npos ? what : what.substr(end + 2),
                                    nullptr);
  }
}

// The parser quotes the input it stopped at ("last read: '…'", "number overflow parsing '…'"),
// which can be the whole input: the quoted excerpt is cut to a readable length.
inline std::string cut_json_excerpt(std::string description, std::string_view lead) {
  auto at = description.find(lead);
  if (at == std::string::npos) return description;
  auto begin = at + lead.size();
  auto end = description.rfind("'; expected ");
  if (end == std::string::npos || end < begin) end = description.rfind('\'');
  if (end == std::string::npos || end < begin) return description;
  return description.substr(0, begin) + text::cut(description.substr(begin, end - begin)) +
         description.substr(end);
}

// A parser error as users read it: without the library's "[json.exception.…] " tag, without
// the "parse error: " lead-in of refusals that belong to no position, and with a bounded excerpt
// of the input.
inline std::string json_error_text(const nlohmann::ordered_json::exception& error) {
  std::string description = error.what();
  if (!description.empty() && description.front() == '[') {
    auto close = description.find("] ");
    if (close != std::string::npos) description.erase(0, close + 2);
  }
  if (description.rfind("parse error: ", 0) == 0) description.erase(0, 13);
  for (std::string_view lead : {"last read: '", "number overflow parsing '"})
    description = cut_json_excerpt(std::move(description), lead);
  return description;
}

// The parsed value, or nothing when the text is not acceptable JSON or goes past `bounds`.
inline std::optional<nlohmann::ordered_json> try_parse_json(const std::string& text,
                                                            const JsonBounds& bounds = {}) {
  try {
    return parse_json(text, bounds);
  } catch (const nlohmann::ordered_json::exception&) {
    return std::nullopt;
  } catch (const JsonTooLarge&) {
    return std::nullopt;
  }
}

}  // namespace orvo
