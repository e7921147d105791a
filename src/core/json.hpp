#pragma once
// Parsing JSON that comes from outside (option values, files, platform answers). Nesting beyond
// kMaxJsonDepth and numbers beyond a double's range are refused as parse errors: every value we
// hold can then be copied and printed without exhausting the stack, and every caller handles
// one kind of error.
#include <algorithm>
#include <optional>
#include <string>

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

// Throws nlohmann::ordered_json::parse_error.
inline nlohmann::ordered_json parse_json(const std::string& text) {
  using Json = nlohmann::ordered_json;
  if (json_nesting(text) > kMaxJsonDepth)
    throw Json::parse_error::create(
        101, 0, "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels", nullptr);
  try {
    return Json::parse(text);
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

// The parsed value, or nothing when the text is not acceptable JSON.
inline std::optional<nlohmann::ordered_json> try_parse_json(const std::string& text) {
  try {
    return parse_json(text);
  } catch (const nlohmann::ordered_json::exception&) {
    return std::nullopt;
  }
}

}  // namespace orvo
