/*
 * Reporting helpers shared by commands. fail prints a message to the error stream and throws Exit
 * with the status, so callers unwind instead of returning. The other helpers build on it: the
 * ad-account check, the bounding of platform texts, and the formatting of request refusals with
 * status 4.
 */
#include "commands/shared/report.hpp"

#include "cli/values.hpp"
#include "core/text.hpp"
#include "output/output.hpp"

namespace orvo::commands::shared {

void fail(Context& ctx, const std::string& message, int status) {
  output::echo_error(ctx.io, message);
  // Throwing rather than returning lets fail be declared noreturn and stops the caller at the
  // point of failure.
  throw Exit{status};
}

const std::string& require_ad_account(Context& ctx) {
  // An absent value and an empty one both count as missing, judged by cli::non_empty.
  if (!cli::non_empty(ctx.ad_account_id))
    fail(ctx,
         "No ad account configured.\n"
         "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.",
         2);
  return *ctx.ad_account_id;
}

std::string platform_text(const std::string& message) {
  // Each platform text is cut to an excerpt of 1000 by text::excerpt.
  return text::excerpt(message, 1000);
}

std::string api_error_text(const sdk::TessalyRequestError& error, ApiReport kind) {
  // Code "100" with message "Invalid parameter" gives "API error (100): Invalid parameter".
  std::string report = "API error (" + platform_text(error.api_error_code()) +
                       "): " + platform_text(error.api_error_message());
  if (kind == ApiReport::WithUserMessage) {
    std::string user = error.user_message();
    // The user message is added on its own line only when it is non-empty, so an empty one leaves
    // the short form.
    if (!user.empty()) report += "\n" + platform_text(user);
  }
  return report;
}

void api_error_report(Context& ctx, const sdk::TessalyRequestError& error, ApiReport kind) {
  fail(ctx, api_error_text(error, kind), 4);
}

}  // namespace orvo::commands::shared
