#pragma once
// The one way each failure of a command is reported, and the confirmation prompt.
#include <string>
#include <utility>

#include "cli/context.hpp"
#include "sdk/sdk.hpp"

namespace orvo::cli {

// echo_error(message), then end the invocation with `status`.
[[noreturn]] void fail(Context& ctx, const std::string& message, int status = 2);

// The configured ad account when non-empty; otherwise the missing-account report
// ("No ad account configured.\nUse --ad-account-id or set the AD_ACCOUNT_ID environment
// variable.") and status 2.
const std::string& require_ad_account(Context& ctx);

enum class ApiReport {
  Short,            // "API error (<code>): <message>"
  WithUserMessage,  // the same, plus "\n<user message>" when the error carries one
};

std::string api_error_text(const sdk::TessalyRequestError& error, ApiReport kind);

// echo_error(api_error_text(...)), then status 4.
[[noreturn]] void api_error_report(Context& ctx, const sdk::TessalyRequestError& error,
                                   ApiReport kind = ApiReport::Short);

// A guarded request region: runs `body`; a request error becomes the API error report
// (status 4); every other error passes through.
template <class F>
decltype(auto) guarded(Context& ctx, F&& body, ApiReport kind = ApiReport::Short) {
  try {
    return std::forward<F>(body)();
  } catch (const sdk::TessalyRequestError& error) {
    api_error_report(ctx, error, kind);
  }
}

// Asks "<question> [y/N]: " on stderr, reading stdin; y/yes accepts, n/no/empty declines,
// anything else asks again. Declining or end of input prints "Aborted!" and ends with status 1.
void confirm(Context& ctx, const std::string& question);

}  // namespace orvo::cli
