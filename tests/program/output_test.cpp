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

// Whether any four bytes in a row of `token` show in `text`.
bool shows_part_of(const std::string& text, const std::string& token) {
  for (std::size_t i = 0; i + 4 <= token.size(); ++i)
    if (text.find(token.substr(i, 4)) != std::string::npos) return true;
  return false;
}

// Messages are cut at 1,000 bytes and excerpts of other answers at 200: wherever the cut falls
// in the token, in whatever form the answer writes it, no part of it is printed.
TEST(Output, ACutThroughTheTokenShowsNoPartOfIt) {
  const std::string token = "EAAB/7kQ2xZtw9";
  Harness h(token);
  h.env["AD_ACCOUNT_ID"] = "1";
  const std::string forms[] = {R"(EAAB\/7kQ2xZtw9)", R"(EAAB/7kQ2xZ\u0074w9)"};
  for (const std::string& form : forms) {
    // The error message, decoded: the cut falls k bytes into the token.
    for (std::size_t k = 0; k <= token.size(); ++k) {
      h.platform().fail_next_raw(
          "GET", "/act_1/insights", 400,
          R"({"error":{"code":190,"message":")" + std::string(1000 - k, 'x') + form + " tail\"}}",
          "application/json");
      auto r = h.run({"ads", "insights", "get"});
      EXPECT_EQ(r.status, 4);
      EXPECT_THAT(r.err, HasSubstr("Error: API error (190): xxx"));
      EXPECT_FALSE(shows_part_of(r.out + r.err, token)) << form << " " << k << "\n" << r.err;
    }
    // The excerpt of an answer that is not JSON, raw: the cut falls k bytes into the form.
    for (int status : {500, 200}) {
      for (std::size_t k = 0; k <= form.size(); ++k) {
        h.platform().fail_next_raw("GET", "/act_1/insights", status,
                                   std::string(200 - k, 'x') + form + " tail");
        auto r = h.run({"ads", "insights", "get"});
        EXPECT_EQ(r.status, 4);
        EXPECT_THAT(r.err, HasSubstr("xxx"));
        EXPECT_FALSE(shows_part_of(r.out + r.err, token))
            << status << " " << form << " " << k << "\n" << r.err;
      }
    }
  }
}

// Records are masked before they are laid out: a cell that held the token keeps the table in
// line, exactly as if the platform had written "***".
TEST(Output, AMaskedCellKeepsTheTableInLine) {
  Harness h;
  h.env["AD_ACCOUNT_ID"] = "act_1";
  auto listed = [&](const std::string& name) {
    h.platform().serve_raw("GET", "/act_1/campaigns", 200,
                           R"({"data":[{"id":"1","name":")" + name +
                               R"(","status":"ACTIVE"},{"id":"22","name":"short","status":"PAUSED"}]})");
    return h.run({"ads", "campaign", "list", "--fields", "id,name,status"});
  };
  auto escaped = listed(R"(my \u0074est-token\/x)");
  auto plain = listed("my ***/x");
  EXPECT_EQ(escaped.status, 0) << escaped.err;
  EXPECT_THAT(plain.out, HasSubstr("my ***/x"));
  EXPECT_EQ(escaped.out, plain.out);
}

// A record whose text writes the backslash of an escape as an escape ("\u005C" + "u0074"):
// its decoded text holds the token in a form, which is masked as the token is. JSON output
// shows it: there the decoded backslash is written "\\", which no longer reads as a form.
TEST(Output, TheTokenBehindAnEscapedBackslashIsMasked) {
  Harness h("tok3n/YZ");
  h.env["AD_ACCOUNT_ID"] = "act_1";
  for (std::string backslash : {R"(\u005C)", R"(\u005c)"}) {
    const std::string name = backslash + R"(u0074ok3n\/YZ)";
    h.platform().serve_raw("GET", "/c1", 200, R"({"id":"c1","name":")" + name + R"("})");
    h.platform().serve_raw("GET", "/act_1/campaigns", 200,
                           R"({"data":[{"id":"c1","name":")" + name + R"("}]})");
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--output", "json", "ads", "campaign", "get", "c1", "--fields", "id,name"},
             {"--output", "json", "ads", "campaign", "list", "--fields", "id,name"}}) {
      SCOPED_TRACE(backslash + " " + args[4]);
      auto r = h.run(args);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_THAT(r.out, HasSubstr("***"));
      EXPECT_THAT(r.out, Not(HasSubstr("ok3n")));
    }
  }
}

// A token too short to be a secret rewrites nothing: ids hold the digit, and stay as they are.
TEST(Output, AShortTokenChangesNoOutput) {
  Harness h("1");
  h.env["AD_ACCOUNT_ID"] = "act_1";
  h.platform().put_object("act_1", {{"name", "Main"}});
  std::string id = h.platform().add_child("act_1", "campaigns", {{"name", "Spring 1"}});
  ASSERT_NE(id.find('1'), std::string::npos);
  auto r = h.run({"--output", "json", "ads", "campaign", "list", "--fields", "id,name"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"" + id + "\""));
  EXPECT_THAT(r.out, HasSubstr("\"Spring 1\""));
  EXPECT_THAT(h.run({"--version"}).out, Not(HasSubstr("*")));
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
