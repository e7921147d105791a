#include "cli/prompt.hpp"

#include <istream>
#include <ostream>

#include "core/text.hpp"

namespace orvo::cli {

namespace {

[[noreturn]] void abort_command(Context& ctx) {
  ctx.io.err << "Aborted!\n";
  ctx.io.err.flush();
  throw Exit{1};
}

}  // namespace

void confirm(Context& ctx, const std::string& question) {
  for (;;) {
    ctx.io.err << text::printable(question, '\n') << " [y/N]: ";
    ctx.io.err.flush();
    std::string line;
    if (!std::getline(ctx.io.in, line)) abort_command(ctx);
    std::string answer = text::lower(text::trim(line));
    if (answer == "y" || answer == "yes") return;
    if (answer == "n" || answer == "no" || answer.empty()) abort_command(ctx);
    ctx.io.err << "Error: invalid input\n";
  }
}

}  // namespace orvo::cli
