/*
 * Checks the `ads guidance list` command against a fake platform run by the test harness. The
 * command reads the account's recommendations edge page by page and flattens each wrapper's
 * recommendations list into rows. It lays each recommendation's content object over the record and
 * prints the rows as JSON, a padded table or tab-separated text. Each test sets AD_ACCOUNT_ID,
 * registers canned responses, runs the command, then inspects the exit status, both output streams
 * and the requests the fake recorded. Status 2 marks a refusal before any request. Status 4 marks
 * an API failure or data of an unexpected shape, and then nothing reaches stdout.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/harness.hpp"

namespace orvo {
namespace {

using fake::Json;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Harness;

// Expected stderr when a wrapper's recommendations member, or an item in it, has a shape the
// command cannot use; the cases below always pair it with status 4.
const std::string UNEXPECTED = "Error: Unexpected recommendations data from the platform.\n";

// Serves the wrappers on the account's recommendations edge, the last one on a second page.
void serve_wrappers(Harness& h, const std::string& account, Json first_page, Json second_page) {
  // The second page is served under the fake's base URL, so the first page's paging.next link
  // leads back into the harness. The second page carries no paging member, so the command stops
  // after exactly two requests.
  const std::string second = "/" + account + "/recommendations_page_2";
  h.platform().serve_raw(
      "GET", "/" + account + "/recommendations", 200,
      Json({{"data", std::move(first_page)},
            {"paging", {{"next", h.platform().base_url() + second}}}})
          .dump());
  h.platform().serve_raw("GET", second, 200, Json({{"data", std::move(second_page)}}).dump());
}

// The content's body shadows the record's "Old text": the expected row shows the content's value
// winning while the key keeps the record's position.
const Json BUDGET = {{"type", "BUDGET"},
                     {"recommendation_stage", "PRE_FLIGHT"},
                     {"body", "Old text"},
                     {"recommendation_content",
                      {{"opportunity_score_lift", 3},
                       {"body", "Raise the budget"},
                       {"lift_estimate", {{"low", 0.1}, {"high", 0.2}}},
                       {"blame_field", "daily_budget"}}}};
// Has no content member and a scalar lift_estimate, so the row equals the record unchanged.
const Json CREATIVE = {{"type", "CREATIVE"}, {"lift_estimate", 0.25}};
// A null content counts as no content: the member is dropped from the row, leaving only type and
// body.
const Json AUDIENCE = {{"type", "AUDIENCE"}, {"recommendation_content", nullptr}, {"body", "Wider"}};

TEST(GuidanceList, FlattensEveryRecommendation) {
  Harness h;
  h.env["AD_ACCOUNT_ID"] = "act_1";
  // Page one mixes a two-item wrapper with wrappers that lack the member, hold null or hold an
  // empty list. Those three add no rows, so the output has exactly three rows, in page order.
  serve_wrappers(h, "act_1",
                 {{{"recommendations", {BUDGET, CREATIVE}}},
                  Json::object(),                       // no member
                  {{"recommendations", nullptr}},
                  {{"recommendations", Json::array()}}},
                 {{{"recommendations", {AUDIENCE}}}});

  auto r = h.run({"--output", "json", "ads", "guidance", "list"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The content's keys lie over the record's: a shared key keeps its place.
  const Json expected = {
      {{"type", "BUDGET"},
       {"recommendation_stage", "PRE_FLIGHT"},
       {"body", "Raise the budget"},
       {"opportunity_score_lift", 3},
       {"lift_estimate", {{"low", 0.1}, {"high", 0.2}}},
       {"blame_field", "daily_budget"}},
      CREATIVE,
      {{"type", "AUDIENCE"}, {"body", "Wider"}},
  };
  EXPECT_EQ(Json::parse(r.out), expected) << r.out;

  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[0].path, "/act_1/recommendations");
  // Only the recommendations field is requested, and no limit parameter is sent.
  EXPECT_EQ(reqs[0].params, Json({{"fields", "recommendations"}}));  // no limit
  EXPECT_EQ(reqs[1].path, "/act_1/recommendations_page_2");

  r = h.run({"ads", "guidance", "list"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The table shows five columns, so blame_field is not shown. Each column is padded to its widest
  // cell, header included, and columns are joined by two spaces. BODY is 16 wide because "Raise
  // the budget" has 16 characters. Objects print with single quotes, and absent values become
  // blank, still-padded cells.
  EXPECT_EQ(r.out,
            "TYPE      RECOMMENDATION_STAGE  OPPORTUNITY_SCORE_LIFT  "
            "LIFT_ESTIMATE              BODY            \n"
            "--------  --------------------  ----------------------  "
            "-------------------------  ----------------\n"
            "BUDGET    PRE_FLIGHT            3                       "
            "{'low': 0.1, 'high': 0.2}  Raise the budget\n"
            "CREATIVE                                                "
            "0.25                                       \n"
            "AUDIENCE                                                "
            "                           Wider           \n");

  // Plain output drops the header and rule and joins the same five cells with tabs, so absent
  // values leave adjacent tabs.
  r = h.run({"--output", "plain", "ads", "guidance", "list"});
  EXPECT_EQ(r.out,
            "BUDGET\tPRE_FLIGHT\t3\t{'low': 0.1, 'high': 0.2}\tRaise the budget\n"
            "CREATIVE\t\t\t0.25\t\n"
            "AUDIENCE\t\t\t\tWider\n");
}

TEST(GuidanceList, AccountIsPassedAsConfigured) {
  // A bare id gets the act_ prefix and a prefixed one is left alone, so both reach the same path.
  for (std::string account : {"act_123", "123"}) {
    Harness h;
    h.env["AD_ACCOUNT_ID"] = account;
    h.platform().serve_raw("GET", "/act_123/recommendations", 200, R"({"data":[]})");
    auto r = h.run({"--output", "json", "ads", "guidance", "list"});
    EXPECT_EQ(r.status, 0) << r.err;
    // An empty data list prints nothing to stdout, even in JSON mode, and reports "No results." on
    // stderr with status 0.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "No results.\n");
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].path, "/act_123/recommendations");
  }
}

TEST(GuidanceList, MissingAccountAndRejections) {
  // An unset variable and an empty one are both taken as no account, and the run stops before any
  // request.
  for (const auto& account : std::vector<std::optional<std::string>>{std::nullopt, ""}) {
    Harness h;
    if (account) h.env["AD_ACCOUNT_ID"] = *account;
    auto r = h.run({"ads", "guidance", "list"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Error: No ad account configured.\n"
              "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.\n");
    EXPECT_TRUE(h.take_requests().empty());
  }

  Harness h;
  h.env["AD_ACCOUNT_ID"] = "act_1";
  // The error body's third argument does not appear in this command's message; only the code and
  // message are reported.
  h.platform().fail_next("GET", "/act_1/recommendations", 400,
                         fake::error_body(100, "Permissions error", "Ask an admin."));
  auto r = h.run({"ads", "guidance", "list"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: API error (100): Permissions error\n");

  // Failing on the second page, after rows were gathered: nothing is rendered.
  Harness h2;
  h2.env["AD_ACCOUNT_ID"] = "act_1";
  // The second page's request fails once through fail_next. The rows already read from page one
  // are dropped and stdout stays empty, so nothing is printed until every page has been read.
  serve_wrappers(h2, "act_1", {{{"recommendations", {CREATIVE}}}}, Json::array());
  h2.platform().fail_next("GET", "/act_1/recommendations_page_2", 500,
                          fake::error_body(2, "Service temporarily unavailable"));
  r = h2.run({"ads", "guidance", "list"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: API error (2): Service temporarily unavailable\n");
}

TEST(GuidanceList, DataOfUnexpectedShape) {
  struct Case {
    Json second_page;  // a good wrapper comes first, on page one
    int status;
    std::string out;  // plain output
    std::string err;
  };
  // In each case, page one holds one good CREATIVE wrapper. In the first four cases, a non-list
  // member or a non-object item fails the whole run with UNEXPECTED, even though page one was
  // valid.
  const std::vector<Case> cases{
      {{{{"recommendations", {{"not", "a list"}}}}}, 4, "", UNEXPECTED},
      {{{{"recommendations", "text"}}}, 4, "", UNEXPECTED},
      {{{{"recommendations", {CREATIVE, "text"}}}}, 4, "", UNEXPECTED},
      {{{{"recommendations", {CREATIVE, 7}}}}, 4, "", UNEXPECTED},
      // Refused by the edge read itself, as every list refuses an item that is no object.
      {Json::array({"not a wrapper"}), 4, "",
       "Error: API error (200): the platform's answer was not understood (a list item that is "
       "not a JSON object): {\"data\":[\"not a wrapper\"]}\n"},
      // Empty values of another kind count as no recommendations / no content.
      {{{{"recommendations", ""}}, {{"recommendations", 0}}, {{"recommendations", false}}},
       0, "CREATIVE\t\t\t0.25\t\n", ""},
      {{{{"recommendations", {{{"type", "X"}, {"recommendation_content", Json::array()}}}}}},
       0, "CREATIVE\t\t\t0.25\t\nX\t\t\t\t\n", ""},
  };
  for (const Case& c : cases) {
    // Labels any failure with the page under test.
    SCOPED_TRACE(c.second_page.dump());
    Harness h;
    h.env["AD_ACCOUNT_ID"] = "act_1";
    serve_wrappers(h, "act_1", {{{"recommendations", {CREATIVE}}}}, c.second_page);
    auto r = h.run({"--output", "plain", "ads", "guidance", "list"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }

  // Content that is not a mapping stays in the row as it is.
  Harness h;
  h.env["AD_ACCOUNT_ID"] = "act_1";
  // The string content is kept under its own key instead of being merged into the row.
  serve_wrappers(h, "act_1",
                 {{{"recommendations",
                    {{{"type", "X"}, {"recommendation_content", "see the help center"}}}}}},
                 Json::array());
  auto r = h.run({"--output", "json", "ads", "guidance", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out),
            Json::array({{{"type", "X"}, {"recommendation_content", "see the help center"}}}));
}

TEST(GuidanceHelp, TextsAsWritten) {
  Harness h;
  auto r = h.run({"ads", "guidance", "--help"});
  EXPECT_EQ(r.status, 0);
  // HasSubstr fixes only the description and example block, not the usage line or option list
  // around it.
  EXPECT_THAT(r.out, HasSubstr(
      "  Get ad recommendations and guidance.\n"
      "\n"
      "  Surfaces ZRM (Zerimond) recommendations for the\n"
      "  configured ad account. Designed to read pre-flight and mid-flight\n"
      "  guidance before or after creating campaigns, ad sets, and ads.\n"
      "\n"
      "  Examples:\n"
      "      orvo ads guidance list\n"
      "      orvo --output json ads guidance list\n"));

  r = h.run({"ads", "guidance", "list", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("  List account-level ad recommendations.\n\n  Examples:"));
  // The examples stay one command a line, as a reader copies them.
  EXPECT_THAT(r.out, HasSubstr("  Examples:\n"
                               "      orvo ads guidance list\n"
                               "      orvo --output json ads guidance list\n\n"));
}

}  // namespace
}  // namespace orvo
