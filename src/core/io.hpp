#pragma once
// The process boundary of one invocation: its streams, its environment, and how it ends.
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

namespace orvo {

// Everything the program prints goes through one Io; tests give string streams.
struct Io {
  std::ostream& out;
  std::ostream& err;
  std::istream& in;
  bool out_tty = false;
  bool err_tty = false;
  // Where the stream keeps it (the process's stdout), the errno of a failed write to `out`.
  const int* out_errno = nullptr;
};

using Environment = std::map<std::string, std::string>;

// Looks a variable up; an unset variable is absent (an empty one is "").
inline std::optional<std::string> env_value(const Environment& env, const std::string& name) {
  auto it = env.find(name);
  if (it == env.end()) return std::nullopt;
  return it->second;
}

// Thrown to end the invocation with a status; caught once, in the host.
struct Exit {
  int status;
};

}  // namespace orvo
