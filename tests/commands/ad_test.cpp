// The ad commands against the fake platform: the requests they send, what they print, and
// how they end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/harness.hpp"

namespace {

using orvo::fake::error_body;
using orvo::fake::LoggedRequest;
using orvo::testing::Harness;
using orvo::testing::Result;
using Json = nlohmann::ordered_json;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The fields requested from the platform when --fields is absent or holds only blanks and commas.
const std::string DEFAULT_FIELDS =
    "name,id,effective_status,tranzo_id,campaign_id,creative,status,created_time,updated_time";
// The table shows only six of the default fields, with EFFECTIVE_STATUS placed before ID, so this
// list does not follow DEFAULT_FIELDS.
const std::vector<std::string> DEFAULT_HEADER = {"NAME",      "EFFECTIVE_STATUS", "ID",
                                                 "TRANZO_ID", "CAMPAIGN_ID",      "CREATED_TIME"};
// The exact two-line report for a missing account, with no extra text around it.
const std::string NO_ACCOUNT =
    "Error: No ad account configured.\n"
    "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.\n";

// The words of a table's header line.
std::vector<std::string> header(const std::string& out) {
  // Only the first line is read, and splitting on whitespace ignores column padding. Output
  // without a newline is read whole, and empty output gives an empty vector.
  std::istringstream words(out.substr(0, out.find('\n')));
  std::vector<std::string> result;
  for (std::string w; words >> w;) result.push_back(w);
  return result;
}

// Turns each request into "METHOD /path", so one assertion checks both the sequence and the count.
std::vector<std::string> methods(const std::vector<LoggedRequest>& reqs) {
  std::vector<std::string> result;
  for (auto& r : reqs) result.push_back(r.method + " " + r.path);
  return result;
}

class AdTest : public ::testing::Test {
 protected:
  // gtest builds a fresh fixture for each test. The account and two objects are seeded here: 55 is
  // read as an ad set and 77 as an ad named "Spring".
  AdTest() {
    h.env["AD_ACCOUNT_ID"] = "act_1";
    h.platform().put_object("act_1", {{"name", "Main account"}});
    h.platform().put_object("55", {{"name", "Ad set"}});
    h.platform().put_object("77", {{"name", "Spring"}, {"status", "PAUSED"}});
  }

  // `orvo [--output <format>] ads ad <args...>`
  Result ad(std::vector<std::string> args, const std::string& input = "",
            const std::string& format = "") {
    args.insert(args.begin(), {"ads", "ad"});
    // --output goes in after "ads ad", at the very front, so the global option comes before the
    // command group, as the command line requires.
    if (!format.empty()) args.insert(args.begin(), {"--output", format});
    return h.run(args, input);
  }

  Harness h;
};

// --- list and get ------------------------------------------------------------------------

TEST_F(AdTest, ListReadsTheAdSetOrTheAccountEdge) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool account;
    std::string path, fields, limit;
  };
  // Field lists are trimmed and empty entries dropped, but duplicates stay. A list of only blanks
  // and commas falls back to the defaults. The limit is passed through untouched, even 0 or -5. An
  // ad set id removes the need for an account.
  const Case cases[] = {
      {"account", {"list"}, true, "/act_1/ads", DEFAULT_FIELDS, "10"},
      {"ad set, no account needed", {"list", "55"}, false, "/55/ads", DEFAULT_FIELDS, "10"},
      {"empty ad set id means the account", {"list", ""}, true, "/act_1/ads", DEFAULT_FIELDS, "10"},
      {"fields and limit 0 sent as given",
       {"list", "-l", "0", "--fields", " name , effective_status,,tracking_specs,name"},
       true, "/act_1/ads", "name,effective_status,tracking_specs,name", "0"},
      {"blank fields fall back", {"list", "55", "--limit=-5", "--fields", " , ,"}, false,
       "/55/ads", DEFAULT_FIELDS, "-5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so each one sets or removes the account variable itself.
    if (c.account) h.env["AD_ACCOUNT_ID"] = "act_1"; else h.env.erase("AD_ACCOUNT_ID");
    auto r = ad(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].path, c.path);
    // Only fields and limit are sent; no other parameter may appear.
    EXPECT_EQ(reqs[0].params.size(), 2u) << reqs[0].params.dump();
    EXPECT_EQ(reqs[0].params.value("fields", ""), c.fields);
    EXPECT_EQ(reqs[0].params.value("limit", ""), c.limit);
  }
}

TEST_F(AdTest, ListReadsEveryPageAndShowsTheColumns) {
  for (const char* name : {"A1", "A2", "A3"})
    h.platform().add_child("55", "ads", {{"name", name}, {"effective_status", "ACTIVE"},
                                         {"tranzo_id", "55"}, {"status", "ACTIVE"}});
  // With three ads and pages of two, the command must follow to a second page: two GETs, holding 2
  // and 1 ads.
  h.platform().set_max_page(2);

  auto r = ad({"list", "55", "-l", "5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(h.take_requests().size(), 2u);
  EXPECT_EQ(header(r.out), DEFAULT_HEADER);
  EXPECT_THAT(r.out, HasSubstr("A1"));
  EXPECT_THAT(r.out, HasSubstr("A3"));
  // 5 newlines: the header line, the dash line and one line for each of the three ads.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 5);  // header, dashes, three ads

  // An override replaces the columns too; a field no record holds is an empty column.
  r = ad({"list", "55", "--fields", "name,effective_status,tracking_specs"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(header(r.out),
            (std::vector<std::string>{"NAME", "EFFECTIVE_STATUS", "TRACKING_SPECS"}));
}

TEST_F(AdTest, EmptyListPrintsNoResultsEvenAsJson) {
  // Even with JSON output an empty result prints nothing on stdout, and the notice goes to err.
  auto r = ad({"list"}, "", "json");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "No results.\n");
}

TEST_F(AdTest, GetReadsOneAdWithoutAnAccount) {
  // get needs only the ad id, so the account is removed to prove it is not read.
  h.env.erase("AD_ACCOUNT_ID");
  auto r = ad({"get", "77"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(header(r.out), DEFAULT_HEADER);
  auto reqs = h.take_requests();
  ASSERT_EQ(methods(reqs), (std::vector<std::string>{"GET /77"}));
  EXPECT_EQ(reqs[0].params.value("fields", ""), DEFAULT_FIELDS);

  r = ad({"get", "77", "--fields", "name, status"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(header(r.out), (std::vector<std::string>{"NAME", "STATUS"}));
  EXPECT_EQ(h.take_requests()[0].params.value("fields", ""), "name,status");

  r = ad({"get", "77"}, "", "json");
  // JSON output wraps the single object in an array.
  auto rows = Json::parse(r.out);
  ASSERT_TRUE(rows.is_array());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value("name", ""), "Spring");
}

// --- failures ----------------------------------------------------------------------------

// Every check of the commands' own, and the usage errors of their declarations, end before
// anything reaches the platform.
TEST_F(AdTest, RejectedBeforeAnyRequest) {
  // 100000 nested brackets: valid JSON text whose nesting is deep enough to be refused.
  const std::string deep_list = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    std::vector<std::string> args;
    bool account;
    std::string err;  // exact, or a part of a usage error when `usage`
    bool usage = false;
  };
  // The order of the cases also records the order of the checks. The account comes first, then the
  // pixel/spec conflict, then JSON validity. Enum options are case-sensitive, and usage errors
  // come from the argument parser.
  const Case cases[] = {
      {{"list"}, false, NO_ACCOUNT},
      {{"list", ""}, false, NO_ACCOUNT},
      // The account check comes before the tracking conflict.
      {{"create", "55", "--name", "A", "--creative-id", "9", "--pixel-id", "1",
        "--tracking-specs", "[]"},
       false, NO_ACCOUNT},
      // The conflict comes before the JSON check.
      {{"create", "55", "--name", "A", "--creative-id", "9", "--pixel-id", "1",
        "--tracking-specs", "not json"},
       true, "Error: Use --pixel-id or --tracking-specs, not both.\n"},
      // Inline JSON only: a file reference is not read.
      {{"create", "55", "--name", "A", "--creative-id", "9", "--tracking-specs", "@specs.json"},
       true, "Error: --tracking-specs must be valid JSON.\n"},
      {{"create", "55", "--name", "A", "--creative-id", "9", "--tracking-specs", "[{\"a\":"},
       true, "Error: --tracking-specs must be valid JSON.\n"},
      // JSON that cannot be sent as given: a number beyond range, nesting deep enough to
      // exhaust the stack once the value is copied.
      {{"create", "55", "--name", "A", "--creative-id", "9", "--tracking-specs", "[{\"a\":1e400}]"},
       true, "Error: --tracking-specs must be valid JSON.\n"},
      {{"create", "55", "--name", "A", "--creative-id", "9", "--tracking-specs", deep_list},
       true, "Error: --tracking-specs must be valid JSON.\n"},
      {{"update", "77"}, true,
       "Error: No update options provided. Use --name, --creative-id, or --status.\n"},
      {{"create", "55", "--name", "A", "--creative-id", "9", "--status", "active"}, true,
       "Invalid value for '--status'", true},
      {{"create", "55", "--name", "A"}, true, "Missing option '--creative-id'", true},
      {{"update", "77", "--status", "DELETED"}, true, "Invalid value for '--status'", true},
      {{"delete"}, true, "Missing argument 'AD_ID'", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    if (c.account) h.env["AD_ACCOUNT_ID"] = "act_1"; else h.env.erase("AD_ACCOUNT_ID");
    auto r = ad(c.args);
    // Every rejection ends with status 2, prints nothing on stdout and sends no request.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Usage errors carry the parser's wording around the option name, so only a substring is
    // compared.
    if (c.usage) EXPECT_THAT(r.err, HasSubstr(c.err)); else EXPECT_EQ(r.err, c.err);
    EXPECT_THAT(h.take_requests(), IsEmpty());
  }
}

// Reads, updates and deletes report a rejection without the platform's user message.
TEST_F(AdTest, RejectedRequestsGiveTheShortReport) {
  struct Case {
    std::vector<std::string> args;
    std::string method, path;
    std::vector<std::string> sent;
  };
  // delete reads the ad before doing anything else, so a failing GET stops it with or without
  // --force, before any question. Only the last case lets the GET through and fails the DELETE.
  const Case cases[] = {
      {{"list"}, "GET", "/act_1/ads", {"GET /act_1/ads"}},
      {{"get", "77"}, "GET", "/77", {"GET /77"}},
      {{"update", "77", "--name", "X"}, "POST", "/77", {"POST /77"}},
      {{"delete", "77", "--force"}, "GET", "/77", {"GET /77"}},
      {{"delete", "77"}, "GET", "/77", {"GET /77"}},  // no question asked
      {{"delete", "77", "--force"}, "DELETE", "/77", {"GET /77", "DELETE /77"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + " " + c.method);
    // The armed failure carries a user message, which these commands must leave out.
    h.platform().fail_next(c.method, c.path, 400,
                           error_body(100, "Invalid parameter", "Shown only on creates"));
    // "y\n" answers any question with yes, so only the request failure can stop the command.
    auto r = ad(c.args, "y\n");
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "Error: API error (100): Invalid parameter\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(methods(h.take_requests()), c.sent);
  }
}

// --- create ------------------------------------------------------------------------------

TEST_F(AdTest, CreateSendsOrderedParameters) {
  const std::vector<std::string> base = {"create", "55", "--name", "Summer Ad",
                                         "--creative-id", "9"};
  // --pixel-id 00123 is expanded into this compact tracking spec, sent as a JSON string.
  const std::string pixel_spec = R"([{"action.type":["offsite_conversion"],"qj_pixel":["00123"]}])";
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    Json tail;  // what follows name, tranzo_id, creative and status
    std::string status = "PAUSED";
  };
  // Extra parameters always follow the fixed order conversion domain, start, end, tracking specs,
  // whatever the order of the arguments. Empty values are dropped, and an empty pixel id or an
  // empty spec does not conflict with the other. Inline spec JSON is re-serialised compactly.
  const Case cases[] = {
      {"defaults", {}, Json::object()},
      {"everything, in the fixed order",
       {"--pixel-id", "00123", "--schedule-end-time", "2030-01-02", "--status", "ACTIVE",
        "--schedule-start-time", "tomorrow", "--conversion-domain", "shop.example.com"},
       {{"conversion_domain", "shop.example.com"},
        {"ad_schedule_start_time", "tomorrow"},
        {"ad_schedule_end_time", "2030-01-02"},
        {"tracking_specs", pixel_spec}},
       "ACTIVE"},
      {"empty values are not sent; an empty pixel is no conflict",
       {"--conversion-domain", "", "--schedule-start-time", "", "--schedule-end-time", "",
        "--pixel-id", "", "--tracking-specs", R"({"action.type": ["x"]})"},
       {{"tracking_specs", R"({"action.type":["x"]})"}}},
      {"an empty tracking spec is no conflict",
       {"--tracking-specs", "", "--pixel-id", "00123", "--schedule-end-time", "2030-01-02"},
       {{"ad_schedule_end_time", "2030-01-02"}, {"tracking_specs", pixel_spec}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto args = base;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto r = ad(args);
    EXPECT_EQ(r.status, 0) << r.err;

    // These four always lead. status defaults to PAUSED, and creative is a JSON string holding the
    // creative id.
    Json expected = {{"name", "Summer Ad"},
                     {"tranzo_id", "55"},
                     {"creative", R"({"creative_id":"9"})"},
                     {"status", c.status}};
    // Json is ordered_json, so assigning new keys appends them in the order of the tail.
    for (auto& [k, v] : c.tail.items()) expected[k] = v;
    auto reqs = h.take_requests();
    ASSERT_EQ(methods(reqs), (std::vector<std::string>{"POST /act_1/ads"}));
    // Equality of ordered_json objects depends on key order, so this checks the parameter order as
    // well as the values.
    EXPECT_EQ(reqs[0].params, expected);
  }
}

TEST_F(AdTest, CreateReportsTheNewAdAndShowsIt) {
  // Without --fields, the JSON output is the create answer itself, and the success message on err
  // quotes the new id from it.
  auto r = ad({"create", "55", "--name", "Summer Ad", "--creative-id", "9"}, "", "json");
  EXPECT_EQ(r.status, 0) << r.err;
  auto rows = Json::parse(r.out);
  ASSERT_EQ(rows.size(), 1u);
  const std::string id = rows[0].value("id", "");
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(r.err, "Created ad 'Summer Ad' (ID: " + id + ")\n");
  // The log is taken here, so the next check sees only the second command's requests.
  h.take_requests();

  // --fields reads the new ad back and shows exactly those columns.
  r = ad({"create", "55", "--name", "Summer Ad", "--creative-id", "9", "--fields", "name,status"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(header(r.out), (std::vector<std::string>{"NAME", "STATUS"}));
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[1].method, "GET");
  // The read-back addresses the newest id on act_1's ads edge, the ad just created.
  EXPECT_EQ(reqs[1].path, "/" + h.platform().edge_ids("act_1", "ads").back());
  EXPECT_EQ(reqs[1].params.value("fields", ""), "name,status");

  // A list of blanks and commas asks for nothing: no read-back.
  r = ad({"create", "55", "--name", "Summer Ad", "--creative-id", "9", "--fields", " , "});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(methods(h.take_requests()), (std::vector<std::string>{"POST /act_1/ads"}));
}

TEST_F(AdTest, RejectedCreateShowsTheUserMessage) {
  h.platform().fail_next("POST", "/act_1/ads", 400,
                         error_body(100, "Invalid parameter", "The creative is not usable."));
  auto r = ad({"create", "55", "--name", "A", "--creative-id", "9"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Invalid parameter\nThe creative is not usable.\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(AdTest, RejectedReadBackFollowsTheSuccessMessage) {
  // The POST answers with id 999, so the read-back that follows is the GET on /999, which is made
  // to fail.
  h.platform().serve_raw("POST", "/act_1/ads", 200, R"({"id":"999"})");
  h.platform().fail_next("GET", "/999", 400,
                         error_body(100, "Unsupported get request", "Not for read-backs"));
  auto r = ad({"create", "55", "--name", "A", "--creative-id", "9", "--fields", "name"});
  EXPECT_EQ(r.status, 4);
  // The success message is already out when the read-back fails. The command then ends with status
  // 4 and no table.
  EXPECT_EQ(r.err, "Created ad 'A' (ID: 999)\nError: API error (100): Unsupported get request\n");
  EXPECT_EQ(r.out, "");
}

// An answer without a usable id cannot address the ad: the answer itself is shown.
TEST_F(AdTest, CreateAnswerWithoutIdIsShownWithoutReadBack) {
  struct Case {
    std::string answer, id_text;
  };
  // A missing id is printed as None, and an empty id as nothing. Neither can address the ad, so
  // both skip the read-back.
  const Case cases[] = {{R"({"success":true})", "None"}, {R"({"id":"","success":true})", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    h.platform().serve_raw("POST", "/act_1/ads", 200, c.answer);
    auto r = ad({"create", "55", "--name", "A", "--creative-id", "9", "--fields", "name,status"},
                "", "json");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Created ad 'A' (ID: " + c.id_text + ")\n");
    EXPECT_EQ(Json::parse(r.out), Json::array({Json::parse(c.answer)}));
    EXPECT_EQ(methods(h.take_requests()), (std::vector<std::string>{"POST /act_1/ads"}));
  }

  auto r = ad({"create", "55", "--name", "A", "--creative-id", "9", "--fields", "name,status"});
  // The last answer served has the keys id and success. The table's columns come from those keys,
  // not from --fields.
  EXPECT_EQ(header(r.out), (std::vector<std::string>{"ID", "SUCCESS"}));
}

// --- update ------------------------------------------------------------------------------

TEST_F(AdTest, UpdateSendsWhatWasGivenThenReadsBack) {
  struct Case {
    std::vector<std::string> options;
    Json params;
  };
  // update sends only the options given, always in the order name, creative, status. An empty name
  // is still sent, unlike the empty values that create drops.
  const Case cases[] = {
      {{"--name", ""}, {{"name", ""}}},
      {{"--creative-id", "789012"}, {{"creative", R"({"creative_id":"789012"})"}}},
      {{"--status", "ARCHIVED", "--creative-id", "5", "--name", "New Name"},
       {{"name", "New Name"}, {"creative", R"({"creative_id":"5"})"}, {"status", "ARCHIVED"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    std::vector<std::string> args = {"update", "77"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto r = ad(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Updated ad 77.\n");
    EXPECT_EQ(header(r.out), DEFAULT_HEADER);
    auto reqs = h.take_requests();
    // Every update posts and then reads the ad back with the default fields to show it.
    ASSERT_EQ(methods(reqs), (std::vector<std::string>{"POST /77", "GET /77"}));
    EXPECT_EQ(reqs[0].params, c.params);
    EXPECT_EQ(reqs[1].params.value("fields", ""), DEFAULT_FIELDS);
  }
}

TEST_F(AdTest, UpdateWithRejectedReadBackStillSucceeds) {
  // A rejected read-back after a successful update is not reported. Status stays 0, the table is
  // missing, and only the success message remains.
  h.platform().fail_next("GET", "/77", 400, error_body(100, "Temporarily unavailable"));
  auto r = ad({"update", "77", "--status", "ACTIVE"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Updated ad 77.\n");
  EXPECT_EQ(r.out, "");
}

// --- delete ------------------------------------------------------------------------------

TEST_F(AdTest, DeleteAsksAfterReadingTheName) {
  struct Case {
    std::string id, input;
    bool force;
    int status;
    std::string shown_name;  // between the quotes
  };
  // The name is read with fields "name,id" before asking. An ad without a name shows its id
  // instead, and an empty name stays empty. --force skips the question, and end of input counts as
  // no.
  const Case cases[] = {
      {"77", "y\n", false, 0, "Spring"},
      {"77", "yes\n", false, 0, "Spring"},
      {"77", "n\n", false, 1, "Spring"},
      {"77", "\n", false, 1, "Spring"},
      {"77", "", false, 1, "Spring"},  // end of input
      {"77", "", true, 0, "Spring"},
      {"78", "", true, 0, "78"},
      {"79", "y\n", false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id + " " + ::testing::PrintToString(c.input) + (c.force ? " --force" : ""));
    // The objects are seeded again on each pass, so every case starts from the same three ads.
    h.platform().put_object("77", {{"name", "Spring"}});
    h.platform().put_object("78", Json::object());  // no name: the id stands in
    h.platform().put_object("79", {{"name", ""}});  // an empty name stays empty
    std::vector<std::string> args = {"delete", c.id};
    if (c.force) args.push_back("-f");
    // Even with JSON output, delete writes nothing on stdout: the question, the result and the
    // abort all go to err.
    auto r = ad(args, c.input, "json");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");

    const std::string question = "Delete ad '" + c.shown_name + "' (" + c.id + ")?";
    const std::string done = "Deleted ad '" + c.shown_name + "' (" + c.id + ").\n";
    if (c.force) {
      EXPECT_EQ(r.err, done);
    } else {
      EXPECT_THAT(r.err, ::testing::StartsWith(question));
    }

    auto reqs = h.take_requests();
    ASSERT_FALSE(reqs.empty());
    EXPECT_EQ(reqs[0].method + " " + reqs[0].path, "GET /" + c.id);
    EXPECT_EQ(reqs[0].params.value("fields", ""), "name,id");
    // A confirmed or forced delete sends exactly the read and then the DELETE. An aborted one
    // stops after the read.
    if (c.status == 0) {
      EXPECT_THAT(r.err, ::testing::EndsWith(done));
      EXPECT_EQ(methods(reqs), (std::vector<std::string>{"GET /" + c.id, "DELETE /" + c.id}));
    } else {
      EXPECT_THAT(r.err, ::testing::EndsWith("Aborted!\n"));
      EXPECT_THAT(r.err, Not(HasSubstr("Deleted")));
      EXPECT_EQ(reqs.size(), 1u);
    }
  }
}

// --- help --------------------------------------------------------------------------------

TEST_F(AdTest, HelpKeepsExampleBlocksAsWritten) {
  auto r = ad({"list", "--help"});
  EXPECT_EQ(r.status, 0);
  // The example lines must keep their spacing and alignment exactly as written.
  EXPECT_THAT(r.out, HasSubstr("orvo ads ad list                  # all ads in the ad account\n"));
  EXPECT_THAT(r.out, HasSubstr("orvo ads ad list TRANZO_ID         # ads for a specific ad set\n"));
  // No backspace character may reach the rendered help.
  EXPECT_THAT(r.out, Not(HasSubstr("\b")));
  EXPECT_THAT(r.out, HasSubstr("[default: 10]"));

  r = ad({"create", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("--objective OUTCOME_SALES \\\n"));
  EXPECT_THAT(r.out, HasSubstr("    - Prefer CBO / campaign budget for liquidity unless "
                               "ad-set-level control\n      is required.\n"));

  // The group's own help shows the create example, with its quoted name intact.
  r = h.run({"ads", "ad", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out,
              HasSubstr("orvo ads ad create TRANZO_ID --name \"My Ad\" --creative-id 456789\n"));
}

}  // namespace
