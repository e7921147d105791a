#pragma once
// The command host: root `orvo`, group `ads`, the Context, mounting of every registered group,
// and the one place where exits and escaped errors become exit statuses.
#include <string>
#include <vector>

#include "core/io.hpp"

namespace orvo {

// Runs one invocation. `args` are the arguments after the program name.
// Returns the exit status; never throws.
int run(const std::vector<std::string>& args, const Environment& env, Io& io);

}  // namespace orvo
