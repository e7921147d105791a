#pragma once
// How a command reports its failures. A request refusal that no command catches reaches the
// host, which prints the short report "API error (<code>): <message>" with status 4; commands
// whose requests carry the platform's user message wrap them in `with_user_message`.
#include <string>
#include <utility>

#include "cli/context.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::shared {

// echo_error(message), then end the invocation with `status`.
[[noreturn]] void fail(Context& ctx, const std::string& message, int status = 2);

// A command that needs a business and finds none, neither configured nor through the ad account.
inline const std::string NO_BUSINESS_ERROR =
    "No business ID available.\n"
    "Use --business-id, set BUSINESS_ID, or configure an ad account\n"
    "with --ad-account-id / AD_ACCOUNT_ID so the business can be resolved.";

// The configured ad account when non-empty; otherwise the missing-account report
// ("No ad account configured.\nUse --ad-account-id or set the AD_ACCOUNT_ID environment
// variable.") and status 2.
const std::string& require_ad_account(Context& ctx);

enum class ApiReport {
  Short,            // "API error (<code>): <message>"
  WithUserMessage,  // the same, plus "\n<user message>" when the error carries one
};

// A platform text as it may stand inside one of our messages: one bounded, printable line (real
// ones run to a few hundred characters).
std::string platform_text(const std::string& message);

std::string api_error_text(const sdk::TessalyRequestError& error, ApiReport kind);

// echo_error(api_error_text(...)), then status 4.
[[noreturn]] void api_error_report(Context& ctx, const sdk::TessalyRequestError& error,
                                   ApiReport kind);

// Runs `body`; a request refusal becomes the report with the user message (status 4).
template <class F>
decltype(auto) with_user_message(Context& ctx, F&& body) {
  try {
    return std::forward<F>(body)();
  } catch (const sdk::TessalyRequestError& error) {
    api_error_report(ctx, error, ApiReport::WithUserMessage);
  }
}

}  // namespace orvo::commands::shared
