// campaign list, get, update and delete.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/harness.hpp"

namespace orvo {
namespace {

using fake::Json;
using testing::Harness;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Result;

// Fields requested for list, for get and for the read-back after an update, in the order they are
// asked for. The table and plain outputs leave stop_time out; JSON keeps it.
const std::string DEFAULT_FIELDS =
    "name,id,effective_status,objective,daily_budget,lifetime_budget,bid_strategy,start_time,"
    "stop_time";
// Exact stderr text when neither --ad-account-id nor AD_ACCOUNT_ID supplies an account. The get,
// update and delete tests below erase the variable and still succeed.
const std::string MISSING_ACCOUNT =
    "Error: No ad account configured.\n"
    "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.\n";

// Each test gets a fresh Harness whose fake platform holds the account act_1, and the environment
// points at it.
struct Campaigns : ::testing::Test {
  Harness h;

  void SetUp() override {
    h.env["AD_ACCOUNT_ID"] = "act_1";
    h.platform().put_object("act_1", {{"name", "Main"}});
  }

  // Two campaigns, their keys deliberately not in column order.
  void seed_two() {
    // Spring fills every default column except lifetime_budget. Fall leaves daily_budget,
    // bid_strategy and both times unset. Between them the outputs show each budget column both
    // filled and empty.
    h.platform().add_child("act_1", "campaigns",
                           {{"name", "Spring"},
                            {"objective", "OUTCOME_SALES"},
                            {"effective_status", "ACTIVE"},
                            {"daily_budget", "5000"},
                            {"bid_strategy", "LOWEST_COST_WITHOUT_CAP"},
                            {"start_time", "2024-06-01T00:00:00-0700"},
                            {"stop_time", "2024-07-01T00:00:00-0700"}});
    h.platform().add_child("act_1", "campaigns",
                           {{"name", "Fall"},
                            {"objective", "OUTCOME_TRAFFIC"},
                            {"effective_status", "PAUSED"},
                            {"lifetime_budget", "90000"}});
  }

  // `orvo [--output F] ads campaign <args...>`
  Result run(std::vector<std::string> args, const std::string& input = "",
             const std::string& format = "") {
    // The subcommand path goes in front of the given arguments.
    args.insert(args.begin(), {"ads", "campaign"});
    // --output is a global option. It is inserted after "ads campaign" was prepended, so it ends
    // up first on the command line.
    if (!format.empty()) args.insert(args.begin(), {"--output", format});
    return h.run(args, input);
  }
};

// Where the SDK puts "fields" in the query is its own business; the rest must match exactly.
void expect_read(const fake::LoggedRequest& req, const std::string& path, const std::string& fields,
                 const Json& rest = Json::object()) {
  // Fields are compared as text, then removed. The remaining query parameters are compared by
  // their serialised form, so a missing or extra parameter such as a stray limit fails the check.
  EXPECT_EQ(req.method, "GET");
  EXPECT_EQ(req.path, path);
  Json params = req.params;
  EXPECT_EQ(params.value("fields", ""), fields);
  params.erase("fields");
  EXPECT_EQ(params.dump(), rest.dump());
}

// --- list ---------------------------------------------------------------------------------

TEST_F(Campaigns, ListWithoutAccountReportsBeforeAnything) {
  // An empty value and an unset variable must both count as no account.
  for (const char* account : std::vector<const char*>{"", nullptr}) {
    if (account)
      h.env["AD_ACCOUNT_ID"] = account;
    else
      h.env.erase("AD_ACCOUNT_ID");
    // Valid --limit and --fields values are given, so the refusal can only come from the account
    // check. It exits 2, prints only the message and sends no request.
    auto r = run({"list", "--limit", "5", "--fields", "name"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, MISSING_ACCOUNT);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(h.take_requests().empty());
  }
}

TEST_F(Campaigns, ListShowsDefaultColumnsInOrder) {
  seed_two();
  auto table = run({"list"});
  ASSERT_EQ(table.status, 0) << table.err;
  // Only the header line is split, on whitespace. This works because no column title contains a
  // space.
  std::istringstream header(table.out.substr(0, table.out.find('\n')));
  std::vector<std::string> columns{std::istream_iterator<std::string>(header), {}};
  // The shown order puts EFFECTIVE_STATUS before ID, unlike the order of the requested fields.
  // There is no STOP_TIME column, although stop_time is fetched.
  EXPECT_THAT(columns,
              ::testing::ElementsAre("NAME", "EFFECTIVE_STATUS", "ID", "OBJECTIVE", "DAILY_BUDGET",
                                     "LIFETIME_BUDGET", "BID_STRATEGY", "START_TIME"));
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  // Without --limit the request carries limit 10, as text.
  expect_read(reqs[0], "/act_1/campaigns", DEFAULT_FIELDS, {{"limit", "10"}});

  // Ids in the order the campaigns were added, which is also the order the rows are listed.
  auto ids = h.platform().edge_ids("act_1", "campaigns");
  auto plain = run({"list"}, "", "plain");
  // Plain output is one tab-separated line per row, in the table's column order, with empty cells
  // left empty. For example, Fall has nothing between OUTCOME_TRAFFIC and 90000 (no daily budget)
  // and two trailing empty cells for bid strategy and start time.
  EXPECT_EQ(plain.out, "Spring\tACTIVE\t" + ids[0] +
                           "\tOUTCOME_SALES\t5000\t\tLOWEST_COST_WITHOUT_CAP\t"
                           "2024-06-01T00:00:00-0700\n"
                           "Fall\tPAUSED\t" +
                           ids[1] + "\tOUTCOME_TRAFFIC\t\t90000\t\t\n");

  // stop_time is fetched for JSON only.
  auto json = run({"list"}, "", "json");
  // JSON output is an array of row objects, one per campaign.
  auto rows = nlohmann::json::parse(json.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["stop_time"], "2024-07-01T00:00:00-0700");
}

TEST_F(Campaigns, ListFieldsAndLimitReachTheRequest) {
  seed_two();
  struct Case {
    std::vector<std::string> args;
    std::string fields, limit, plain;
  };
  // The comma list is split and each item trimmed. Duplicates are kept. A list of only blanks and
  // commas falls back to the default fields. The limit, given by -l or --limit, is passed as
  // typed, even 0 or a negative number.
  const std::vector<Case> cases = {
      {{"--fields", "objective, name"},
       "objective,name",
       "10",
       "OUTCOME_SALES\tSpring\nOUTCOME_TRAFFIC\tFall\n"},
      {{"--fields", "name,name", "-l", "25"}, "name,name", "25", "Spring\tSpring\nFall\tFall\n"},
      {{"--fields", " , ,", "--limit", "0"}, DEFAULT_FIELDS, "0", ""},
      {{"--fields", "", "--limit", "-5"}, DEFAULT_FIELDS, "-5", ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"list"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args, "", "plain");
    // Whether the platform accepts a limit of 0 or below is its own matter.
    if (!c.plain.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, c.plain);
    }
    // Taking the log also empties it, so each case sees only its own single request.
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    expect_read(reqs[0], "/act_1/campaigns", c.fields, {{"limit", c.limit}});
  }
}

TEST_F(Campaigns, ListOfEmptyAccountSaysNoResults) {
  // No campaigns are seeded, so the edge is empty. Even in JSON format stdout stays empty; the
  // notice goes to stderr and the exit status is 0.
  auto r = run({"list"}, "", "json");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "No results.\n");
}

TEST_F(Campaigns, ListRejectedReportsWithoutUserMessage) {
  // The error body carries a code, a message and a user message. For list, only the code and
  // message reach the user.
  h.platform().fail_next(
      "GET", "/act_1/campaigns", 400,
      fake::error_body(100, "Tried accessing nonexisting field (spend)", "Not shown for reads"));
  auto r = run({"list", "--fields", "spend"});
  // API errors exit with status 4; usage and missing-account errors exit with 2.
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Tried accessing nonexisting field (spend)\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(Campaigns, ListRejectedOnALaterPageShowsNothing) {
  seed_two();
  // With after=1 the first matching GET succeeds and the next one fails. With one item per page,
  // the second campaign needs exactly that second request.
  h.platform().fail_next("GET", "/act_1/campaigns", 500, fake::error_body(2, "Service down"),
                         /*after=*/1);
  h.platform().set_max_page(1);
  auto r = run({"list"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (2): Service down\n");
  // Stdout is empty although the first page arrived: rows are gathered in full before anything is
  // printed.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(h.take_requests().size(), 2u);
}

// --- get ----------------------------------------------------------------------------------

TEST_F(Campaigns, GetNeedsNoAccountAndHonoursFields) {
  // get reads the record by its id alone, so it works with no account configured.
  h.env.erase("AD_ACCOUNT_ID");
  h.platform().put_object("123", {{"name", "Spring"},
                                  {"objective", "OUTCOME_SALES"},
                                  {"effective_status", "ACTIVE"},
                                  {"stop_time", "2024-07-01"}});
  auto r = run({"get", "123"}, "", "plain");
  ASSERT_EQ(r.status, 0) << r.err;
  // The plain row has the eight table columns in order. stop_time is in the record but not
  // printed, and the budget, bid strategy and start cells are empty.
  EXPECT_EQ(r.out, "Spring\tACTIVE\t123\tOUTCOME_SALES\t\t\t\t\n");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  // Without --fields, get asks for the same default fields as list, but sends no limit.
  expect_read(reqs[0], "/123", DEFAULT_FIELDS);

  r = run({"get", "123", "--fields", "stop_time,objective"});
  ASSERT_EQ(r.status, 0) << r.err;
  // With --fields the table shows exactly those columns, in the given order. Each column is as
  // wide as its widest cell: STOP_TIME (9) is padded to the 10 characters of 2024-07-01, and
  // OBJECTIVE to the 13 of OUTCOME_SALES. Columns are separated by two blanks.
  EXPECT_EQ(r.out,
            "STOP_TIME   OBJECTIVE    \n"
            "----------  -------------\n"
            "2024-07-01  OUTCOME_SALES\n");
  reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  expect_read(reqs[0], "/123", "stop_time,objective");
}

TEST_F(Campaigns, GetUnknownCampaignIsAnApiError) {
  // The fake has no record 999. Only the code prefix of the error is fixed; the message is left
  // open.
  auto r = run({"get", "999"});
  EXPECT_EQ(r.status, 4);
  EXPECT_THAT(r.err, HasSubstr("Error: API error (100): "));
  EXPECT_EQ(r.out, "");
}

// --- update -------------------------------------------------------------------------------

TEST_F(Campaigns, UpdateSendsEveryGivenOptionInOrder) {
  // update addresses the campaign by id, so no account is needed.
  h.env.erase("AD_ACCOUNT_ID");
  struct Case {
    std::vector<std::string> args;
    Json params;
  };
  // Each case expects one POST carrying exactly the given options and then a GET read-back with
  // the default fields. Negative and zero budgets and an empty name are all passed through.
  const std::vector<Case> cases = {
      // An explicit 0 is a change, unlike in create.
      {{"--daily-budget", "0"}, {{"daily_budget", "0"}}},
      {{"--lifetime-budget", "-1"}, {{"lifetime_budget", "-1"}}},
      {{"--name", ""}, {{"name", ""}}},
      {{"--bid-strategy", "COST_CAP"}, {{"bid_strategy", "COST_CAP"}}},
      {{"--status", "ARCHIVED"}, {{"status", "ARCHIVED"}}},
      {{"--bid-strategy", "LOWEST_COST_WITH_MIN_ROAS", "--daily-budget", "10000", "--status",
        "PAUSED", "--name", "New Name"},
       {{"name", "New Name"},
        {"status", "PAUSED"},
        {"daily_budget", "10000"},
        {"bid_strategy", "LOWEST_COST_WITH_MIN_ROAS"}}},
  };
  // The record is reset every round. The last case expects name, status, daily_budget,
  // bid_strategy, whatever order the flags were typed in.
  for (const auto& c : cases) {
    h.platform().put_object("123", {{"name", "Old"}});
    std::vector<std::string> args = {"update", "123"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Updated campaign 123.\n");
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].path, "/123");
    // The sent parameters must match the expected object's serialised text exactly.
    EXPECT_EQ(reqs[0].params.dump(), c.params.dump());
    expect_read(reqs[1], "/123", DEFAULT_FIELDS);
  }
}

TEST_F(Campaigns, UpdateRefusals) {
  struct Case {
    std::vector<std::string> args;
    std::string err;  // exact, or a part of the library's usage error
  };
  // The first two refusals come from the command's own checks and are matched exactly. The rest
  // are parser rejections of lower-case choices and of a non-integer budget, matched only by the
  // option name. Both budgets are refused together even when both are 0.
  const std::vector<Case> cases = {
      {{"--daily-budget", "0", "--lifetime-budget", "0"},
       "Error: Specify either --daily-budget or --lifetime-budget, not both.\n"},
      {{},
       "Error: No update options provided. Use --name, --status, --daily-budget, "
       "--lifetime-budget, or --bid-strategy.\n"},
      {{"--status", "paused"}, "--status"},
      {{"--bid-strategy", "cost_cap"}, "--bid-strategy"},
      {{"--daily-budget", "10.5"}, "--daily-budget"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"update", "123"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args);
    // Every refusal exits 2.
    EXPECT_EQ(r.status, 2) << c.err;
    if (c.err.starts_with("Error: "))
      EXPECT_EQ(r.err, c.err);
    else
      EXPECT_THAT(r.err, HasSubstr(c.err));
    EXPECT_EQ(r.out, "");
    // No refusal sends any request.
    EXPECT_TRUE(h.take_requests().empty());
  }
}

TEST_F(Campaigns, UpdateRejectedPrintsOnlyTheError) {
  h.platform().put_object("123", {{"name", "Old"}});
  // The user message "Budget too low" is not printed for campaign updates; only code and message
  // are.
  h.platform().fail_next("POST", "/123", 400,
                         fake::error_body(100, "Invalid parameter", "Budget too low"));
  auto r = run({"update", "123", "--daily-budget", "1"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Invalid parameter\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(h.take_requests().size(), 1u);  // no read-back
}

TEST_F(Campaigns, UpdateReadBackFailureIsSilent) {
  h.platform().put_object("123", {{"name", "Old"}});
  // The POST succeeds and only the read-back GET fails.
  h.platform().fail_next("GET", "/123", 500,
                         fake::error_body(2, "Service temporarily unavailable"));
  auto r = run({"update", "123", "--name", "New"});
  // A failed read-back still counts as success. Stdout is empty because there is no record to
  // show.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Updated campaign 123.\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(Campaigns, UpdateShowsTheReadBack) {
  h.platform().put_object(
      "123", {{"name", "Old"}, {"effective_status", "PAUSED"}, {"stop_time", "2024-07-01"}});
  auto r = run({"update", "123", "--name", "New"}, "", "json");
  ASSERT_EQ(r.status, 0) << r.err;
  // ordered_json keeps the keys in the order they were printed.
  auto rows = nlohmann::ordered_json::parse(r.out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["name"], "New");
  // The JSON output includes stop_time from the read-back record, which the table formats drop.
  EXPECT_EQ(rows[0]["stop_time"], "2024-07-01");

  // The record is now named New from the previous run. The plain row still shows PAUSED, because
  // the status column reads effective_status, which sending status=ACTIVE does not change in this
  // record.
  r = run({"update", "123", "--status", "ACTIVE"}, "", "plain");
  EXPECT_EQ(r.out, "New\tPAUSED\t123\t\t\t\t\t\n");
}

// --- delete -------------------------------------------------------------------------------

TEST_F(Campaigns, DeleteAsksUnlessForced) {
  // The prompt goes to stderr and names the campaign from a lookup done before asking.
  const std::string prompt =
      "Delete campaign 'Spring' (123)? This will also delete its ad sets and ads. [y/N]: ";
  struct Case {
    std::vector<std::string> extra;
    std::string input;
    int status;
    bool deleted;
    bool prompted;
  };
  // "y" accepts. "n" or a bare newline declines with status 1. --force and -f delete without a
  // prompt.
  const std::vector<Case> cases = {
      {{}, "y\n", 0, true, true},        {{}, "n\n", 1, false, true},  {{}, "\n", 1, false, true},
      {{"--force"}, "", 0, true, false}, {{"-f"}, "", 0, true, false},
  };
  for (const auto& c : cases) {
    // The record is recreated each round because earlier rounds deleted it.
    h.platform().put_object("123", {{"name", "Spring"}});
    std::vector<std::string> args = {"delete", "123"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto r = run(args, c.input);
    EXPECT_EQ(r.status, c.status) << c.input;
    EXPECT_EQ(r.out, "");
    if (c.prompted)
      EXPECT_THAT(r.err, HasSubstr(prompt));
    else
      EXPECT_THAT(r.err, Not(HasSubstr("[y/N]")));
    EXPECT_THAT(r.err, c.deleted ? HasSubstr("Deleted campaign 'Spring' (123).\n")
                                 : HasSubstr("Aborted!\n"));

    auto reqs = h.take_requests();
    // In every case the lookup GET of name,id comes first, --force included. The DELETE follows
    // only when the deletion goes ahead.
    ASSERT_EQ(reqs.size(), c.deleted ? 2u : 1u);
    expect_read(reqs[0], "/123", "name,id");
    if (c.deleted) {
      EXPECT_EQ(reqs[1].method, "DELETE");
      EXPECT_EQ(reqs[1].path, "/123");
    }
  }
}

TEST_F(Campaigns, DeleteOfNamelessCampaignShowsItsId) {
  h.env.erase("AD_ACCOUNT_ID");
  // A record with no name: the label falls back to the id. "yes" is accepted as well as "y".
  h.platform().put_object("123", {{"status", "PAUSED"}});
  auto r = run({"delete", "123"}, "yes\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Delete campaign '123' (123)? This will also delete its ad sets "
                               "and ads."));
  EXPECT_THAT(r.err, HasSubstr("Deleted campaign '123' (123).\n"));
}

// A name from the platform cannot redraw the prompt nor set the terminal's title.
TEST_F(Campaigns, DeletePromptShowsTheNameEscaped) {
  // The name holds a carriage return and control bytes.
  h.platform().put_object("123", {{"name", "Spam\rDelete campaign 'Nice'\x1b]0;t\x07"}});
  auto r = run({"delete", "123"}, "y\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Control characters appear as backslash escapes, both in the prompt and in the final message.
  const std::string shown = "Spam\\rDelete campaign 'Nice'\\x1b]0;t\\x07";
  EXPECT_THAT(r.err, HasSubstr("Delete campaign '" + shown + "' (123)? This will also"));
  EXPECT_THAT(r.err, HasSubstr("Deleted campaign '" + shown + "' (123).\n"));
}

TEST_F(Campaigns, DeleteRejections) {
  // The lookup fails: nothing is deleted, even with --force.
  auto r = run({"delete", "999", "--force"});
  EXPECT_EQ(r.status, 4);
  EXPECT_THAT(r.err, HasSubstr("Error: API error (100): "));
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "GET");

  // The deletion fails after the lookup.
  h.platform().put_object("123", {{"name", "Spring"}});
  // The user message is not printed for a failed deletion.
  h.platform().fail_next("DELETE", "/123", 400,
                         fake::error_body(1487, "Cannot delete", "Not shown for deletes"));
  r = run({"delete", "123", "--force"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (1487): Cannot delete\n");
  EXPECT_EQ(r.out, "");
}

// --- the real binary: terminal prompt and exit statuses -------------------------------------

TEST_F(Campaigns, BinaryPromptAndStatuses) {
  h.platform().put_object("123", {{"name", "Spring"}});
  // run_binary starts the built executable with the harness environment and the given stdin, so
  // the exit statuses are those of the real process.
  auto declined = testing::run_binary({"ads", "campaign", "delete", "123"}, h.env, "n\n");
  EXPECT_EQ(declined.status, 1);
  EXPECT_EQ(declined.out, "");
  EXPECT_THAT(declined.err,
              HasSubstr("Delete campaign 'Spring' (123)? This will also delete its ad sets "
                        "and ads. [y/N]: "));
  EXPECT_THAT(declined.err, HasSubstr("Aborted!\n"));

  auto accepted = testing::run_binary({"ads", "campaign", "delete", "123"}, h.env, "y\n");
  EXPECT_EQ(accepted.status, 0);
  EXPECT_THAT(accepted.err, HasSubstr("Deleted campaign 'Spring' (123).\n"));

  auto conflict = testing::run_binary(
      {"ads", "campaign", "update", "123", "--daily-budget", "1", "--lifetime-budget", "2"}, h.env);
  // The budget conflict exits 2 from the real process as well, with the same exact message.
  EXPECT_EQ(conflict.status, 2);
  EXPECT_EQ(conflict.err, "Error: Specify either --daily-budget or --lifetime-budget, not both.\n");
}

}  // namespace
}  // namespace orvo
