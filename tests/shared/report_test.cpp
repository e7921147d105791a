// The failure reports every command shares.
#include <gtest/gtest.h>


#include "commands/shared/report.hpp"
#include "support/harness.hpp"

namespace orvo::commands::shared {
namespace {

using Session = testing::Streams;
using testing::status_of;

TEST(Reports, MissingAccountAndFailures) {
  // An unset and an empty account id both count as missing.
  for (const auto& account : std::vector<std::optional<std::string>>{std::nullopt, ""}) {
    Session s;
    s.ctx.ad_account_id = account;
    EXPECT_EQ(status_of([&] { require_ad_account(s.ctx); }), 2);
    EXPECT_EQ(s.err.str(),
              "Error: No ad account configured.\n"
              "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.\n");
  }
  Session s;
  s.ctx.ad_account_id = "act_1";
  // A configured account is returned and nothing is written to err.
  EXPECT_EQ(require_ad_account(s.ctx), "act_1");

  // fail exits with the status it is given; err holds only this message because the call above
  // wrote nothing.
  EXPECT_EQ(status_of([&] { fail(s.ctx, "Bad input.", 3); }), 3);
  EXPECT_EQ(s.err.str(), "Error: Bad input.\n");
}

TEST(Reports, ApiErrorWithAndWithoutUserMessage) {
  sdk::TessalyRequestError with(
      400, R"({"error":{"code":100,"message":"Invalid parameter","error_user_msg":"Too low."}})",
      "POST", "/act_1/campaigns");
  sdk::TessalyRequestError without(400, R"({"error":{"code":100,"message":"Invalid parameter"}})",
                                   "POST", "/act_1/campaigns");
  EXPECT_EQ(api_error_text(with, ApiReport::Short), "API error (100): Invalid parameter");
  EXPECT_EQ(api_error_text(with, ApiReport::WithUserMessage),
            "API error (100): Invalid parameter\nToo low.");
  // Without error_user_msg, WithUserMessage gives the same text as Short.
  EXPECT_EQ(api_error_text(without, ApiReport::WithUserMessage),
            "API error (100): Invalid parameter");

  Session s;
  // with_user_message turns the thrown request error into status 4 and reports it with the user
  // message.
  EXPECT_EQ(status_of([&] { with_user_message(s.ctx, [&]() -> int { throw with; }); }), 4);
  EXPECT_EQ(s.err.str(), "Error: API error (100): Invalid parameter\nToo low.\n");
}

// Platform texts are one bounded, printable line each; our own line break between them stays.
TEST(Reports, PlatformTextsInAnApiErrorArePrintableAndBounded) {
  sdk::Json body = {{"error",
                     {{"code", 100},
                      {"message", "Bad\nline\x1b]0;t\x07" + std::string(5000, 'm')},
                      {"error_user_msg", "Fix\rit"}}}};
  sdk::TessalyRequestError error(400, body.dump(), "POST", "/act_1/campaigns");
  std::string report = api_error_text(error, ApiReport::WithUserMessage);
  // The 1000-character limit counts raw characters before escaping: the 14 raw ones before the run
  // of m, then 986 m, then an ellipsis; the \r in the user message is escaped while the joining
  // newline stays.
  EXPECT_EQ(report, "API error (100): Bad\\nline\\x1b]0;t\\x07" + std::string(1000 - 14, 'm') +
                        "\u2026\nFix\\rit");
}

}  // namespace
}  // namespace orvo::commands::shared
