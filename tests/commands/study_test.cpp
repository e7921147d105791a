/*
 * Tests the ad study list command through the same harness: it reads the configured account's
 * impacting_ad_studies edge and renders the studies as a table, plain tab-separated lines or JSON.
 * The cases pin how options become request parameters in a fixed order, how study and objective
 * type lists are normalised and checked, how date and time flags become UTC epoch seconds whatever
 * the local zone, and how --fields picks both the requested fields and the columns. Refusals exit
 * 2 with no request sent; platform rejections exit 4 and discard any rows already read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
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

// Requested when --fields is absent or empty, and also the default columns.
const std::string DEFAULT_FIELDS = "id,name,type,start_time,end_time";

// Study 702 has no start or end time, which exercises blank cells and omitted JSON keys.
void seed_studies(Harness& h) {
  h.platform().put_object("act_1", {{"id", "act_1"}, {"name", "Main"}});
  h.platform().put_object("701", {{"id", "701"},
                                  {"name", "Q3 lift"},
                                  {"type", "LIFT"},
                                  {"start_time", "2025-01-01T00:00:00+0000"},
                                  {"end_time", "2025-02-01T00:00:00+0000"}});
  h.platform().put_object("702", {{"id", "702"}, {"name", "Split"}, {"type", "SPLIT_TEST"}});
  h.platform().add_to_edge("act_1", "impacting_ad_studies", "701");
  h.platform().add_to_edge("act_1", "impacting_ad_studies", "702");
}

// "fields" apart: the SDK places it; the order of the filters is the command's.
void expect_study_read(const fake::LoggedRequest& req, const std::string& fields,
                       const Json& filters) {
  EXPECT_EQ(req.method, "GET");
  EXPECT_EQ(req.path, "/act_1/impacting_ad_studies");
  Json params = req.params;
  EXPECT_EQ(params.value("fields", ""), fields);
  params.erase("fields");
  EXPECT_EQ(params, filters) << params.dump();
}

// --output is a global option, so it goes before the command path and the case's options follow
// list.
testing::Result run_list(Harness& h, const std::vector<std::string>& options,
                const std::string& format = "table") {
  std::vector<std::string> args{"--output", format, "ads", "study", "list"};
  args.insert(args.end(), options.begin(), options.end());
  return h.run(args);
}

TEST(StudyList, DefaultsEveryPageAndFormats) {
  Harness h;
  seed_studies(h);
  h.env["AD_ACCOUNT_ID"] = "act_1";
  auto r = run_list(h, {});
  ASSERT_EQ(r.status, 0) << r.err;
  // 702's missing times become padded blanks; each time column is 24 wide, the length of one
  // timestamp.
  EXPECT_EQ(r.out,
            "ID   NAME     TYPE        START_TIME                END_TIME                \n"
            "---  -------  ----------  ------------------------  ------------------------\n"
            "701  Q3 lift  LIFT        2025-01-01T00:00:00+0000  2025-02-01T00:00:00+0000\n"
            "702  Split    SPLIT_TEST                                                    \n");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  expect_study_read(reqs[0], DEFAULT_FIELDS, {{"limit", "25"}});

  // Pages smaller than the limit are all read.
  h.platform().set_max_page(1);
  r = run_list(h, {"--limit", "5"}, "plain");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "701\tQ3 lift\tLIFT\t2025-01-01T00:00:00+0000\t2025-02-01T00:00:00+0000\n"
            "702\tSplit\tSPLIT_TEST\t\t\n");
  reqs = h.take_requests();
  // Two requests because each page holds one study; the first carries the user's limit of 5.
  ASSERT_EQ(reqs.size(), 2u);
  expect_study_read(reqs[0], DEFAULT_FIELDS, {{"limit", "5"}});
  h.platform().set_max_page(0);

  r = run_list(h, {}, "json");
  auto rows = nlohmann::json::parse(r.out);
  ASSERT_EQ(rows.size(), 2u);
  // In JSON a missing field is left out rather than written as null or empty.
  EXPECT_EQ(rows[1], nlohmann::json({{"id", "702"}, {"name", "Split"}, {"type", "SPLIT_TEST"}}));
}

TEST(StudyList, FiltersBecomeOrderedParams) {
  struct Case {
    std::vector<std::string> options;
    Json filters;  // wire texts, in order
  };
  // Type lists are trimmed and upper-cased, empty items dropped but duplicates kept, and sent as
  // JSON array text; a list with no items, or an empty name query, sends no parameter, while a
  // non-empty query goes out untrimmed. Dates mean UTC midnight in epoch seconds: 2025-01-15 is
  // 1736899200, noon that day adds 43200 to give 1736942400, T or a space may separate date and
  // time, and 1969-12-31 gives -86400.
  const std::vector<Case> cases{
      {{"--study-types", "lift, Split_Test"},
       {{"limit", "25"}, {"study_types", R"(["LIFT","SPLIT_TEST"])"}}},
      {{"--study-types", "LIFT,,lift"}, {{"limit", "25"}, {"study_types", R"(["LIFT","LIFT"])"}}},
      {{"--study-types", ""}, {{"limit", "25"}}},
      {{"--study-types", " , "}, {{"limit", "25"}}},
      {{"--study-status", "ACTIVE"}, {{"limit", "25"}, {"study_status", "ACTIVE"}}},
      {{"--name-query", ""}, {{"limit", "25"}}},
      {{"--name-query", " Q3 lift "}, {{"limit", "25"}, {"study_name_query_string", " Q3 lift "}}},
      {{"--objective-types", "conversions,BrandLift"},
       {{"limit", "25"}, {"objective_types", R"(["CONVERSIONS","BRANDLIFT"])"}}},
      {{"--max-creation-time", "2025-01-15"}, {{"limit", "25"}, {"max_creation_time", "1736899200"}}},
      {{"--max-creation-time", "2025-01-15T12:00:00"},
       {{"limit", "25"}, {"max_creation_time", "1736942400"}}},
      {{"--max-creation-time", "2025-01-15 12:00:00"},
       {{"limit", "25"}, {"max_creation_time", "1736942400"}}},
      {{"--min-cooldown-start-time", "1969-12-31"},
       {{"limit", "25"}, {"min_cooldown_start_time", "-86400"}}},
      {{"--max-observation-end-time", "1970-01-01"},
       {{"limit", "25"}, {"max_observation_end_time", "0"}}},
      {{"-l", "0"}, {{"limit", "0"}}},
      // All at once, typed in another order: the parameters keep theirs.
      {{"--max-observation-end-time", "2025-03-01", "--min-cooldown-start-time", "2025-02-01",
        "--max-creation-time", "2025-01-15", "--objective-types", "SALES", "--name-query", "Q3",
        "--study-status", "FINISHED", "--study-types", "geo_lift", "--limit", "7"},
       {{"limit", "7"},
        {"study_types", R"(["GEO_LIFT"])"},
        {"study_status", "FINISHED"},
        {"study_name_query_string", "Q3"},
        {"objective_types", R"(["SALES"])"},
        {"max_creation_time", "1736899200"},
        {"min_cooldown_start_time", "1738368000"},
        {"max_observation_end_time", "1740787200"}}},
  };
  for (const Case& c : cases) {
    // Labels a failure with the case's expected filters.
    SCOPED_TRACE(c.filters.dump());
    Harness h;
    // An empty data list is enough, since only the request is checked.
    h.platform().serve_raw("GET", "/act_1/impacting_ad_studies", 200, R"({"data":[]})");
    h.env["AD_ACCOUNT_ID"] = "act_1";
    auto r = run_list(h, c.options);
    EXPECT_EQ(r.status, 0) << r.err;
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    expect_study_read(reqs[0], DEFAULT_FIELDS, c.filters);
  }
}

TEST(StudyList, TimesAreReadAsUtcWhateverTheLocalZone) {
  const std::string expected = "1736942400";
  // The old zone is copied out before setenv, as the pointer getenv returned may not survive the
  // change.
  const char* saved = std::getenv("TZ");
  const std::optional<std::string> old_tz = saved ? std::optional<std::string>(saved) : std::nullopt;
  // Tokyo is ahead of UTC, so reading the time as local would move it by hours; the expected value
  // is noon UTC.
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
  {
    Harness h;
    seed_studies(h);
    h.env["AD_ACCOUNT_ID"] = "act_1";
    h.env["TZ"] = "Asia/Tokyo";
    auto r = run_list(h, {"--max-creation-time", "2025-01-15T12:00:00"});
    EXPECT_EQ(r.status, 0) << r.err;
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].params.value("max_creation_time", ""), expected);
  }
  // Restores or removes TZ and calls tzset again, so later tests see the original zone.
  if (old_tz) {
    setenv("TZ", old_tz->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();

  // The real program, with a zone far from UTC in its environment.
  Harness h;
  seed_studies(h);
  // The separate process gets a copy of the harness environment and reaches the same fake
  // platform, whose requests are then taken from h.
  Environment env = h.env;
  env["AD_ACCOUNT_ID"] = "act_1";
  env["TZ"] = "America/Los_Angeles";
  // A different flag, the space-separated form and a zone behind UTC still yield the same seconds.
  auto r = testing::run_binary(
      {"ads", "study", "list", "--min-cooldown-start-time", "2025-01-15 12:00:00"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].params.value("min_cooldown_start_time", ""), expected);
}

TEST(StudyList, FieldsChooseRequestAndColumns) {
  Harness h;
  seed_studies(h);
  h.env["AD_ACCOUNT_ID"] = "act_1";

  // Items are trimmed and kept in the given order, duplicates included, both in the request and as
  // columns.
  auto r = run_list(h, {"--fields", "name, id,name"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "NAME     ID   NAME   \n"
            "-------  ---  -------\n"
            "Q3 lift  701  Q3 lift\n"
            "Split    702  Split  \n");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  expect_study_read(reqs[0], "name,id,name", {{"limit", "25"}});

  // An empty --fields falls back to the default fields.
  r = run_list(h, {"--fields", ""}, "plain");
  EXPECT_THAT(r.out, HasSubstr("701\tQ3 lift\tLIFT\t"));
  expect_study_read(h.take_requests().at(0), DEFAULT_FIELDS, {{"limit", "25"}});

  // Only commas and blanks: no field at all, and no column either.
  r = run_list(h, {"--fields", " , "});
  EXPECT_EQ(r.status, 0) << r.err;
  // Four empty lines: the header, the separator, and one per study, each with no cells.
  EXPECT_EQ(r.out, "\n\n\n\n");
  expect_study_read(h.take_requests().at(0), "", {{"limit", "25"}});
}

TEST(StudyList, RefusedBeforeAnyRequest) {
  // Invalid items are listed as typed, in order and with duplicates, valid ones left out; the list
  // of valid values has a fixed order.
  const std::string bad_types =
      "Error: Invalid --study-types value(s): foo,Bar,foo. Valid: "
      "BACKEND_AB_TESTING,CONTINUOUS_LIFT_CONFIG,GEO_LIFT,LIFT,SPLIT_TEST,SPLIT_TEST_V2.\n";
  const std::string bad_objectives =
      "Error: Invalid --objective-types value(s): sale. Valid: "
      "SALES,NONSALES,MAE,TELCO,FTL,MAI,PARTNER,BRANDLIFT,BRAND,MPC_CONVERSION,CONVERSIONS.\n";
  const std::string missing_account =
      "Error: No ad account configured.\n"
      "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.\n";
  struct Case {
    std::optional<std::string> account;
    std::vector<std::string> options;
    std::string err;
  };
  // The third case shows study types are checked before objective types even when typed later; the
  // fourth that a missing account is reported before any type check; the fifth that an empty
  // AD_ACCOUNT_ID counts as none.
  const std::vector<Case> cases{
      {"act_1", {"--study-types", "foo,LIFT,Bar,foo"}, bad_types},
      {"act_1", {"--objective-types", "SALES, sale"}, bad_objectives},
      {"act_1", {"--objective-types", "sale", "--study-types", "foo,LIFT,Bar,foo"}, bad_types},
      {std::nullopt, {"--study-types", "foo"}, missing_account},
      {"", {}, missing_account},
  };
  for (const Case& c : cases) {
    Harness h;
    if (c.account) h.env["AD_ACCOUNT_ID"] = *c.account;
    auto r = run_list(h, c.options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(h.take_requests().empty());
  }

  // The command-line library's own refusals.
  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
           {"--study-status", "active"},
           {"--max-creation-time", "2025-01-15T12:00"},
           {"--max-creation-time", "2025-01-15T12:00:00Z"},
           {"--min-cooldown-start-time", "15/01/2025"},
           {"--limit", "many"}}) {
    Harness h;
    h.env["AD_ACCOUNT_ID"] = "act_1";
    auto r = run_list(h, bad);
    // bad[1] names the rejected value in a failure report.
    EXPECT_EQ(r.status, 2) << bad[1];
    EXPECT_TRUE(h.take_requests().empty());
  }
}

TEST(StudyList, RejectionIsReportedWithoutUserMessage) {
  Harness h;
  h.env["AD_ACCOUNT_ID"] = "act_1";
  h.platform().fail_next("GET", "/act_1/impacting_ad_studies", 400,
                         fake::error_body(100, "Invalid study type", "Choose another type."));
  auto r = run_list(h, {});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "");
  // Only the platform's code and message are shown; the user message in the error body is left
  // out.
  EXPECT_EQ(r.err, "Error: API error (100): Invalid study type\n");

  // A failure on a later page drops what was read.
  Harness h2;
  h2.env["AD_ACCOUNT_ID"] = "act_1";
  // The first page links to a second through paging.next built on the fake's base URL, so the
  // command follows it.
  h2.platform().serve_raw(
      "GET", "/act_1/impacting_ad_studies", 200,
      Json({{"data", {{{"id", "701"}, {"name", "Q3 lift"}}}},
            {"paging", {{"next", h2.platform().base_url() + "/act_1/studies_page_2"}}}})
          .dump());
  h2.platform().fail_next("GET", "/act_1/studies_page_2", 500,
                          fake::error_body(2, "Service temporarily unavailable"));
  r = run_list(h2, {});
  EXPECT_EQ(r.status, 4);
  // The study read from the first page is not printed.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: API error (2): Service temporarily unavailable\n");
}

TEST(StudyHelp, TextsAsWritten) {
  Harness h;
  auto r = h.run({"ads", "study", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("  Manage ad studies (experiments / lift studies).\n"
                               "\n"
                               "  Examples:\n"
                               "      orvo ads study list\n"
                               "      orvo ads study list --study-types LIFT,SPLIT_TEST\n"
                               "      orvo ads study list --max-creation-time 2025-01-15\n"));

  r = h.run({"ads", "study", "list", "--help"});
  EXPECT_EQ(r.status, 0);
  // Only the start of the time flag note is pinned, so the rest may wrap freely.
  EXPECT_THAT(r.out, HasSubstr("  List ad studies impacting the configured ad account.\n\n"
                               "  Time flags accept either a date (YYYY-MM-DD) or an ISO"));
  // The examples stay one command a line, as a reader copies them.
  EXPECT_THAT(r.out, HasSubstr("  Examples:\n"
                               "      orvo ads study list\n"
                               "      orvo ads study list --study-types LIFT,SPLIT_TEST\n"
                               "      orvo ads study list --study-status ACTIVE --name-query \"Q3 lift\"\n"
                               "      orvo ads study list --objective-types CONVERSIONS,BRANDLIFT\n"
                               "      orvo ads study list --max-creation-time 2025-01-15\n"
                               "      orvo ads study list --min-cooldown-start-time "
                               "\"2025-01-15T12:00:00\"\n\n"));
  // Option help fragments are checked one by one, whatever line wrapping the parser applies.
  for (std::string text : {"Default: id,name,type,start_time,end_time",
                           "[default: 25]", "Substring match on study name",
                           "(study_name_query_string).", "AdStudy status filter."}) {
    EXPECT_THAT(r.out, HasSubstr(text));
  }
}

}  // namespace
}  // namespace orvo
