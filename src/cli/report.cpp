/*
 * Turns each failure of a command into one report through output::echo_error and an Exit status
 * carrying the code: 2 by default for usage and configuration errors, 4 for API request errors and
 * 1 for a declined confirmation. fail is the common last step; require_ad_account and
 * api_error_report build on it, and guarded uses api_error_report.
 */
#include "cli/report.hpp"

#include <istream>
#include <ostream>

#include "core/text.hpp"
#include "cli/values.hpp"
#include "output/output.hpp"

namespace orvo::cli {

using text::lower;
using text::trim;

void fail(Context& ctx, const std::string& message, int status) {
  output::echo_error(ctx.io, message);
  throw Exit{status};
}

const std::string& require_ad_account(Context& ctx) {
  if (!non_empty(ctx.ad_account_id))
    fail(ctx,
         "No ad account configured.\n"
         "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.",
         2);
  return *ctx.ad_account_id;
}

namespace {

// A platform message as one bounded line: real ones run to a few hundred characters.
std::string platform_text(const std::string& message) {
  // Platform texts are cut to 1000 characters and passed through text::printable, so a long or
  // control-laden message still prints as one bounded line.
  return text::printable(text::cut(message, 1000));
}

}  // namespace

std::string api_error_text(const sdk::TessalyRequestError& error, ApiReport kind) {
  std::string report = "API error (" + platform_text(error.api_error_code()) +
                       "): " + platform_text(error.api_error_message());
  if (kind == ApiReport::WithUserMessage) {
    // The user message is added on its own line only when it is non-empty.
    std::string user = error.user_message();
    if (!user.empty()) report += "\n" + platform_text(user);
  }
  return report;
}

void api_error_report(Context& ctx, const sdk::TessalyRequestError& error, ApiReport kind) {
  fail(ctx, api_error_text(error, kind), 4);
}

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
    // End of input or a failed read counts as declining.
    if (!std::getline(ctx.io.in, line)) abort_command(ctx);
    std::string answer = lower(trim(line));
    if (answer == "y" || answer == "yes") return;
    if (answer == "n" || answer == "no" || answer.empty()) abort_command(ctx);
    ctx.io.err << "Error: invalid input\n";
  }
}

}  // namespace orvo::cli
