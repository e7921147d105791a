// What reaches the user's streams: the token never, lost output never as success.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/harness.hpp"

namespace orvo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The platform echoes the token back in a paging link, an error message and a record.
TEST(Output, TheTokenEchoedByThePlatformIsMasked) {
  Harness h;
  const std::string token = h.platform().access_token();
  h.env["AD_ACCOUNT_ID"] = "act_1";
  h.platform().put_object("act_1", {{"name", "Main"}});
  h.platform().serve_raw(
      "GET", "/act_1/insights", 200,
      R"({"data":[],"paging":{"next":"https://host/v1/x?access_token=)" + token + R"(&after=A"}})");
  auto insights = h.run({"ads", "insights", "get"});
  EXPECT_EQ(insights.status, 0) << insights.err;
  EXPECT_THAT(insights.out, HasSubstr("?access_token=***&after=A"));

  h.platform().fail_next("GET", "/act_1/campaigns", 400,
                         fake::error_body(190, "Invalid token " + token, "Token " + token));
  auto failed = h.run({"ads", "campaign", "list"});
  EXPECT_EQ(failed.status, 4);
  EXPECT_THAT(failed.err, HasSubstr("Invalid token ***"));

  h.platform().add_child("act_1", "campaigns", {{"name", "named " + token}});
  for (std::string format : {"table", "plain", "json"}) {
    auto listed = h.run({"--output", format, "ads", "campaign", "list", "--fields", "name"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_THAT(listed.out, HasSubstr("named ***")) << format;
  }
  for (const auto* r : {&insights, &failed}) {
    EXPECT_THAT(r->out + r->err, Not(HasSubstr(token)));
  }
}

TEST(Output, AFullDiskIsAnErrorNotASuccess) {
  Harness h;
  h.env["AD_ACCOUNT_ID"] = "act_1";
  h.platform().put_object("act_1", {{"name", "Main"}});
  h.platform().add_child("act_1", "campaigns", {{"name", "Spring"}});
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--version"}, {"ads", "campaign", "list"}, {"ads", "campaign", "list", "--help"}}) {
    auto r = run_binary(args, h.env, "", "/dev/full");
    EXPECT_EQ(r.status, 1) << args.back();
    EXPECT_EQ(r.err, "Error: cannot write the output: No space left on device\n") << args.back();
  }
}

// A closed descriptor must not be taken by a file the program opens (a socket) and written
// into: output to a closed stdout is lost output, a question on a closed stdin has no answer.
TEST(Output, AClosedStandardStreamIsNeitherWrittenIntoNorAnswered) {
  Harness h;
  h.env["AD_ACCOUNT_ID"] = "act_1";
  h.platform().put_object("act_1", {{"name", "Main"}});
  h.platform().put_object("c1", {{"name", "Spring"}});
  h.platform().add_child("act_1", "campaigns", {{"name", "Spring"}});

  auto list = run_binary({"ads", "campaign", "list"}, h.env, "", "", {1});
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(list.err, "Error: cannot write the output: Bad file descriptor\n");

  auto asked = run_binary({"ads", "campaign", "delete", "c1"}, h.env, "", "", {0});
  EXPECT_EQ(asked.status, 1);
  EXPECT_THAT(asked.err, ::testing::EndsWith("[y/N]: Aborted!\n"));

  // Nowhere to report to: still a failure, and no crash.
  auto silent = run_binary({"ads", "campaign", "delete", "c1"}, h.env, "", "", {0, 1, 2});
  EXPECT_EQ(silent.status, 1);
  for (const auto& request : h.take_requests()) EXPECT_NE(request.method, "DELETE");
  EXPECT_EQ(run_binary({"ads", "campaign", "list"}, h.env, "", "", {0, 1, 2}).status, 1);
}

}  // namespace
}  // namespace orvo::testing
