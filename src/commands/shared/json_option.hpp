#pragma once
// The one reader of options that carry JSON: inline text, or "@path" naming a file.
#include <string>

#include "cli/context.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::shared {

// What an option accepts.
struct JsonOption {
  std::string flag;             // the option's name, first word of every message
  bool object_only = true;      // false: any JSON value (a list, a text, null, ...)
  bool files = true;            // false: inline only; "@..." is just text that fails to parse
  bool normalise_path = true;   // messages show the path normalised, else as typed
};

// The most an "@path" may hold: far above any real spec, low enough that a special file such as
// /dev/zero cannot exhaust memory.
inline constexpr std::size_t kMaxJsonFileBytes = 8u << 20;

// Parses `value` as the option says. Failures end the command with status 2:
//   "<flag>: file not found: <path>"
//   "<flag>: cannot read file: <path> (<reason>)"
//   "<flag>: file too large: <path> (more than 8 MiB)"
//   "<flag>: invalid JSON (<the parser's description, with line, column and offset>)."
//   "<flag>: expected a JSON object (e.g. '{...}')."
//   inline-only options: "<flag> must be valid JSON."
sdk::Json load_json_arg(Context& ctx, const std::string& value, const JsonOption& option);

}  // namespace orvo::commands::shared
