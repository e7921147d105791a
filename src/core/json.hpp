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
#include <string_view>
#include <unordered_map>
#include <utility>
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

// Builds the value the library's own parser builds, estimating its memory as it goes: past a
// bound the parse ends there, before the rest is built. The library's builder grows an object
// member by member, and its members (a name that cannot move) are copied, values and all, each
// time they are moved to more room: an object holding a large value would take that value twice
// over, several times. Here an object's members are gathered apart and moved into it once, in
// room made to their number; a name given twice keeps its first place and takes its last value,
// as the library does.
class JsonBoundedBuilder {
 public:
  using Json = nlohmann::ordered_json;
  JsonBoundedBuilder(Json& root, const JsonBounds& bounds) : root_(root), bounds_(bounds) {}
  // What the value holds once built, and the most that building it held at one time (the
  // bound applies to that): an object's members take more room while they are gathered.
  std::size_t bytes() const { return bytes_; }
  std::size_t peak() const { return peak_; }

  bool null() { return begin(0) && put(Json()); }
  bool boolean(bool value) { return begin(0) && put(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return begin(0) && put(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return begin(0) && put(Json(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t&) {
    return begin(0) && put(Json(value));
  }
  bool string(Json::string_t& value) {
    return begin(JsonMemory::text(value.size())) && put(Json(value));
  }
  bool binary(Json::binary_t& value) {
    return begin(JsonMemory::block(32) + JsonMemory::block(value.size())) &&
           put(Json::binary(value));
  }
  bool start_object(std::size_t) {
    begin(JsonMemory::container());
    open_.push_back(Open{true, Json(), {}, {}});
    return true;
  }
  bool key(Json::string_t& name) {
    Open& object = open_.back();
    if (object.members.size() >= bounds_.max_members)
      too_large("an object of more than " + std::to_string(bounds_.max_members) + " members",
                true);
    add(JsonMemory::element(object.members.size() + 1, JsonMemory::kMember) +
        JsonMemory::characters(name.size()));
    object.name = Json::string_t(name);  // a copy takes no more room than the name
    return true;
  }
  bool end_object() {
    Open object = std::move(open_.back());
    open_.pop_back();
    auto& gathered = object.members;
    Json value(Json::value_t::object);
    // The object's members, as the vector they are.
    auto& members = static_cast<Json::object_t::Container&>(value.get_ref<Json::object_t&>());
    members.reserve(gathered.size());
    // Past a few members, a name given again is found with an index: searching those before
    // would take time quadratic in the object's width.
    constexpr std::size_t kSearched = 16;
    const bool indexed = gathered.size() > kSearched;
    std::unordered_map<std::string_view, std::size_t> index;
    for (auto& [name, member] : gathered) {
      std::size_t at = members.size();
      if (indexed) {
        if (auto it = index.find(name); it != index.end()) at = it->second;
      } else {
        for (std::size_t i = 0; i < members.size(); ++i)
          if (members[i].first == name) at = i;
      }
      if (at < members.size()) {
        members[at].second = std::move(member);
        continue;
      }
      members.emplace_back(std::move(name), std::move(member));
      if (indexed) index.emplace(members.back().first, at);
    }
    // The members now take the room made for them, not the room they were gathered in.
    bytes_ = bytes_ - JsonMemory::block(gathered.capacity() * JsonMemory::kMember) +
             JsonMemory::block(members.capacity() * JsonMemory::kMember);
    return put(std::move(value));
  }
  bool start_array(std::size_t) {
    begin(JsonMemory::container());
    open_.push_back(Open{false, Json(Json::value_t::array), {}, {}});
    return true;
  }
  bool end_array() {
    Json value = std::move(open_.back().value);
    open_.pop_back();
    return put(std::move(value));
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  // An array or an object being built.
  struct Open {
    bool object;
    Json value;                                          // an array, its elements so far
    std::vector<std::pair<std::string, Json>> members;  // an object's, as they come
    std::string name;                                    // the name of the member to come
  };

  // Counts a value about to be built: `own` bytes apart from its place, and its place in an
  // array (a member's place is counted with its name).
  bool begin(std::size_t own) {
    if (!open_.empty() && !open_.back().object)
      own += JsonMemory::element(open_.back().value.size() + 1, JsonMemory::kValue);
    add(own);
    return true;
  }
  // Puts a finished value where it belongs.
  bool put(Json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
    } else if (Open& parent = open_.back(); parent.object) {
      parent.members.emplace_back(std::move(parent.name), std::move(value));
    } else {
      parent.value.get_ref<Json::array_t&>().push_back(std::move(value));
    }
    return true;
  }
  void add(std::size_t bytes) {
    bytes_ += bytes;
    peak_ = std::max(peak_, bytes_);
    if (bytes_ > bounds_.max_bytes)
      too_large("more than " + text::size_text(bounds_.max_bytes) + " of memory", false);
  }
  [[noreturn, gnu::cold, gnu::noinline]] static void too_large(const std::string& what,
                                                               bool members) {
    throw JsonTooLarge(what, members);
  }

  Json& root_;
  const JsonBounds bounds_;
  std::size_t bytes_ = 0, peak_ = 0;
  std::vector<Open> open_;  // the containers being built, innermost last
};

// Throws nlohmann::ordered_json::parse_error, or JsonTooLarge past `bounds`; `bytes` receives
// the estimated memory of what was built, `peak` the most its building took at one time.
inline nlohmann::ordered_json parse_json(const std::string& text, const JsonBounds& bounds = {},
                                         std::size_t* bytes = nullptr,
                                         std::size_t* peak = nullptr) {
  using Json = nlohmann::ordered_json;
  // The library's reader takes a NUL byte for the end of the text, and would read
  // "{}\0<anything>" as "{}"; no JSON text holds one.
  if (auto nul = text.find('\0'); nul != std::string::npos)
    throw Json::parse_error::create(101, nul + 1, "a NUL byte is not JSON", nullptr);
  if (json_nesting(text) > kMaxJsonDepth)
    throw Json::parse_error::create(
        101, 0, "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels", nullptr);
  try {
    Json result;
    JsonBoundedBuilder builder(result, bounds);
    Json::sax_parse(text, &builder);
    if (bytes) *bytes = builder.bytes();
    if (peak) *peak = builder.peak();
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
