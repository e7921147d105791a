#pragma once
// Parsing JSON that comes from outside (option values, files, platform answers). Nesting beyond
// kMaxJsonDepth and numbers beyond a double's range are refused as parse errors: every value we
// hold can then be copied and printed without exhausting the stack, and every caller handles
// one kind of error. Platform answers are also bounded in the memory they take (JsonBounds).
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
// "0," make 32 million values of 16 bytes each, while 64 MiB of long texts take about 64 MiB.
struct JsonBounds {
  // The memory the built value may take, in bytes, as JsonMemory estimates it.
  std::size_t max_bytes = SIZE_MAX;
  // The members of one object: each member name is looked up among those before it, so a wide
  // object takes time quadratic in its width.
  std::size_t max_members = SIZE_MAX;
};

// The heap memory a value built by nlohmann::ordered_json takes with libstdc++ and glibc's
// malloc on a 64-bit machine, piece by piece. Calibrated against the peak resident size of
// lists of every shape (bench/answer_memory_bench.cpp): within a few per cent for long texts
// and ordinary records, above it for the smallest values.
struct JsonMemory {
  static constexpr std::size_t kValue = 16;   // a value in its array
  static constexpr std::size_t kMember = 48;  // a member in its object: the name and the value
  static constexpr std::size_t kShortText = 15;  // a text this long lives inside its string

  // What malloc takes for a block of `bytes`: a header of 8, rounded up to 16, at least 32.
  static constexpr std::size_t block(std::size_t bytes) {
    return bytes == 0 ? 0 : std::max<std::size_t>(32, (bytes + 8 + 15) & ~std::size_t{15});
  }
  // The characters of a string (a name in its member, or a text's own string).
  static constexpr std::size_t characters(std::size_t length) {
    return length > kShortText ? block(length + 1) : 0;
  }
  // A text value: its string, held apart from the value, and its characters.
  static constexpr std::size_t text(std::size_t length) { return block(32) + characters(length); }
  // An object or an array: its vector, held apart from the value.
  static constexpr std::size_t container() { return block(24); }
  // What the `count`th element of a container adds: the elements of a vector double in number
  // when it is full, into a new block that replaces the old.
  static constexpr std::size_t element(std::size_t count, std::size_t size) {
    if (count == 1) return block(size);
    std::size_t full = count - 1;                // the capacity it finds
    if ((full & (full - 1)) != 0) return 0;      // room was left by the last doubling
    return block(2 * full * size) - block(full * size);
  }
};

// A text that goes past its JsonBounds; what() says which bound ("more than 256 MiB of memory",
// "an object of more than 1000 members").
class JsonTooLarge : public std::runtime_error {
 public:
  JsonTooLarge(const std::string& what, bool members)
      : std::runtime_error(what), members_(members) {}
  bool members() const { return members_; }  // the width of one object, not the volume

 private:
  bool members_;
};

// Builds the value as the library's own parser does, estimating its memory as it goes: past a
// bound the parse ends there, before the rest is built.
class JsonBoundedBuilder {
 public:
  using Json = nlohmann::ordered_json;
  JsonBoundedBuilder(Json& root, const JsonBounds& bounds) : dom_(root), bounds_(bounds) {}
  std::size_t bytes() const { return bytes_; }

  bool null() { return value(0) && dom_.null(); }
  bool boolean(bool value) { return this->value(0) && dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) {
    return this->value(0) && dom_.number_integer(value);
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    return this->value(0) && dom_.number_unsigned(value);
  }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return this->value(0) && dom_.number_float(value, text);
  }
  bool string(Json::string_t& value) {
    return this->value(JsonMemory::text(value.size())) && dom_.string(value);
  }
  bool binary(Json::binary_t& value) {
    return this->value(JsonMemory::block(32) + JsonMemory::block(value.size())) &&
           dom_.binary(value);
  }
  bool start_object(std::size_t count) {
    bool open = value(JsonMemory::container()) && dom_.start_object(count);
    open_.push_back({true, 0});
    return open;
  }
  bool key(Json::string_t& name) {
    Open& object = open_.back();
    if (++object.count > bounds_.max_members)
      too_large("an object of more than " + std::to_string(bounds_.max_members) + " members",
                true);
    add(JsonMemory::element(object.count, JsonMemory::kMember) +
        JsonMemory::characters(name.size()));
    return dom_.key(name);
  }
  bool end_object() {
    open_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t count) {
    bool open = value(JsonMemory::container()) && dom_.start_array(count);
    open_.push_back({false, 0});
    return open;
  }
  bool end_array() {
    open_.pop_back();
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return dom_.parse_error(position, token, error);
  }

 private:
  struct Open {
    bool object;
    std::size_t count;  // members or elements so far
  };

  // A value of `own` bytes besides its place: in an array, a new element (a member's place
  // was counted with its name).
  bool value(std::size_t own) {
    if (!open_.empty() && !open_.back().object)
      own += JsonMemory::element(++open_.back().count, JsonMemory::kValue);
    add(own);
    return true;
  }
  void add(std::size_t bytes) {
    bytes_ += bytes;
    if (bytes_ > bounds_.max_bytes)
      too_large("more than " + text::size_text(bounds_.max_bytes) + " of memory", false);
  }
  [[noreturn, gnu::cold, gnu::noinline]] static void too_large(const std::string& what,
                                                               bool members) {
    throw JsonTooLarge(what, members);
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  const JsonBounds bounds_;
  std::size_t bytes_ = 0;
  std::vector<Open> open_;  // the containers being built, innermost last
};

// Throws nlohmann::ordered_json::parse_error, or JsonTooLarge past `bounds`; `bytes` receives
// the estimated memory of what was built.
inline nlohmann::ordered_json parse_json(const std::string& text, const JsonBounds& bounds = {},
                                         std::size_t* bytes = nullptr) {
  using Json = nlohmann::ordered_json;
  if (json_nesting(text) > kMaxJsonDepth)
    throw Json::parse_error::create(
        101, 0, "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels", nullptr);
  try {
    Json result;
    JsonBoundedBuilder builder(result, bounds);
    Json::sax_parse(text, &builder);
    if (bytes) *bytes = builder.bytes();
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

// Whether the text is acceptable JSON, as parse_json judges it, without building anything: a
// text printed as received is only checked, and a large one would otherwise take many times its
// size in memory.
inline bool is_json(const std::string& text) {
  return json_nesting(text) <= kMaxJsonDepth && nlohmann::ordered_json::accept(text);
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
