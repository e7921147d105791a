#pragma once
// The yes/no confirmation of commands that destroy something.
#include <string>

#include "cli/context.hpp"

namespace orvo::cli {

// Asks "<question> [y/N]: " on stderr, reading stdin; y/yes accepts, n/no/empty declines,
// anything else asks again. Declining, end of input or an answer longer than any real one prints
// "Aborted!" and ends with status 1.
void confirm(Context& ctx, const std::string& question);

}  // namespace orvo::cli
