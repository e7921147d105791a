// The shared failure reports and the confirmation prompt.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/report.hpp"

namespace orvo::cli {
namespace {

// Session gives the report functions a Context whose output and input are string streams. Members
// are built in declaration order, so out, err and in exist before io binds to them, and io exists
// before ctx takes it; moving io or ctx above the streams would bind them to unbuilt objects.
struct Session {
  explicit Session(const std::string& input = "") : in(input) {}
  std::ostringstream out, err;
  std::istringstream in;
  Io io{out, err, in};
  // The three optional settings all start empty; tests that need an account assign
  // ctx.ad_account_id directly.
  Context ctx{io, std::nullopt, std::nullopt, std::nullopt};
};

// status_of runs body and returns the status carried by an Exit thrown from it. A body that
// returns normally counts as 0, and any other exception leaves the test uncaught.
int status_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const Exit& exit) {
    return exit.status;
  }
  return 0;
}

TEST(Confirm, AnswersAndTheirOutcome) {
  const std::string ask = "Delete campaign 'Spring' (123)? [y/N]: ";
  struct Case {
    std::string input;
    int status;
    std::string err;
  };
  // Answers are trimmed and case-insensitive. An empty line, end of input and any "no" end with
  // status 1 and "Aborted!". A yes without a trailing newline is still read. An unknown answer
  // prints an error and asks again, and if input then ends, the second ask aborts.
  for (const auto& c : std::vector<Case>{
           {"y\n", 0, ask},
           {" YES \n", 0, ask},
           {"n\n", 1, ask + "Aborted!\n"},
           {"No\n", 1, ask + "Aborted!\n"},
           {"\n", 1, ask + "Aborted!\n"},
           {"", 1, ask + "Aborted!\n"},
           {"y", 0, ask},
           {"maybe\nyes\n", 0, ask + "Error: invalid input\n" + ask},
           {"maybe\n", 1, ask + "Error: invalid input\n" + ask + "Aborted!\n"}}) {
    Session s(c.input);
    // confirm appends " [y/N]: " to the question and writes every prompt and message to err only.
    EXPECT_EQ(status_of([&] { confirm(s.ctx, "Delete campaign 'Spring' (123)?"); }), c.status)
        << ::testing::PrintToString(c.input);
    EXPECT_EQ(s.err.str(), c.err) << ::testing::PrintToString(c.input);
    EXPECT_EQ(s.out.str(), "") << "the prompt never touches stdout";
  }
}

TEST(Reports, MissingAccountAndFailures) {
  // A missing account and an empty string both count as none and end with status 2.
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
  EXPECT_EQ(require_ad_account(s.ctx), "act_1");

  // fail prefixes "Error: " and exits with the status it is given.
  EXPECT_EQ(status_of([&] { fail(s.ctx, "Bad input.", 3); }), 3);
  EXPECT_EQ(s.err.str(), "Error: Bad input.\n");
}

TEST(Reports, ApiErrorWithAndWithoutUserMessage) {
  sdk::TessalyRequestError with(
      400, R"({"error":{"code":100,"message":"Invalid parameter","error_user_msg":"Too low."}})",
      "POST", "/act_1/campaigns");
  sdk::TessalyRequestError without(400, R"({"error":{"code":100,"message":"Invalid parameter"}})",
                                   "POST", "/act_1/campaigns");
  // Short leaves out error_user_msg. WithUserMessage puts it on its own line only when the body
  // has one.
  EXPECT_EQ(api_error_text(with, ApiReport::Short), "API error (100): Invalid parameter");
  EXPECT_EQ(api_error_text(with, ApiReport::WithUserMessage),
            "API error (100): Invalid parameter\nToo low.");
  EXPECT_EQ(api_error_text(without, ApiReport::WithUserMessage),
            "API error (100): Invalid parameter");

  Session s;
  // guarded turns a TessalyRequestError from its body into status 4 and the Short report.
  EXPECT_EQ(status_of([&] { guarded(s.ctx, [&]() -> int { throw with; }); }), 4);
  EXPECT_EQ(s.err.str(), "Error: API error (100): Invalid parameter\n");
}

// Platform texts are one bounded, printable line each; our own line break between them stays.
TEST(Reports, PlatformTextsInAnApiErrorArePrintableAndBounded) {
  sdk::Json body = {{"error",
                     {{"code", 100},
                      {"message", "Bad\nline\x1b]0;t\x07" + std::string(5000, 'm')},
                      {"error_user_msg", "Fix\rit"}}}};
  sdk::TessalyRequestError error(400, body.dump(), "POST", "/act_1/campaigns");
  std::string report = api_error_text(error, ApiReport::WithUserMessage);
  // Each control character becomes visible backslash text. The 1000-character limit counts raw
  // characters: the raw prefix is 14 characters, so 986 'm's fill it, and the ellipsis follows.
  // The user message is escaped the same way.
  EXPECT_EQ(report, "API error (100): Bad\\nline\\x1b]0;t\\x07" + std::string(1000 - 14, 'm') +
                        "\u2026\nFix\\rit");
}

TEST(Confirm, TheQuestionCannotRedrawItself) {
  Session s("n\n");
  // A carriage return in the question is escaped, so the echoed prompt cannot return to the line
  // start and overwrite what came before it.
  EXPECT_EQ(status_of([&] { confirm(s.ctx, "Delete campaign 'A\rDelete campaign 'B'' (1)?"); }), 1);
  EXPECT_EQ(s.err.str(), "Delete campaign 'A\\rDelete campaign 'B'' (1)? [y/N]: Aborted!\n");
}

}  // namespace
}  // namespace orvo::cli
