/*
 * Two tests for command inputs: given asks only whether a value is present, while non_empty also
 * judges the value itself per type, so an option set to "" or 0 is given but empty. The optional
 * overload passes a present value on to the per-type overloads, and the JSON overload follows JSON
 * truthiness.
 */
#pragma once
// "given" (the caller supplied it) versus "non-empty" (given, and not "", 0, false or []).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvo::cli {

template <class T>
bool given(const std::optional<T>& value) {
  return value.has_value();
}

inline bool non_empty(const std::string& v) { return !v.empty(); }
inline bool non_empty(long long v) { return v != 0; }
inline bool non_empty(long v) { return v != 0; }
inline bool non_empty(int v) { return v != 0; }
inline bool non_empty(double v) { return v != 0.0; }
inline bool non_empty(bool v) { return v; }
template <class T>
bool non_empty(const std::vector<T>& v) {
  return !v.empty();
}
// A JSON value's truth: null, false, 0, "", [] and {} are empty.
inline bool non_empty(const nlohmann::ordered_json& v) {
  switch (v.type()) {
    case nlohmann::ordered_json::value_t::null:
    case nlohmann::ordered_json::value_t::discarded:
      return false;
    case nlohmann::ordered_json::value_t::boolean:
      return v.get<bool>();
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned:
    case nlohmann::ordered_json::value_t::number_float:
      // Every number kind is compared as a double, so 0, 0u and 0.0 are all empty.
      return v.get<double>() != 0.0;
    case nlohmann::ordered_json::value_t::string:
      return !v.get_ref<const std::string&>().empty();
    default:
      // Arrays and objects are empty when they hold no elements.
      return !v.empty();
  }
}
template <class T>
bool non_empty(const std::optional<T>& v) {
  // An absent optional is empty; a present one is judged by its value, so an optional holding ""
  // is empty too.
  return v.has_value() && non_empty(*v);
}

}  // namespace orvo::cli
