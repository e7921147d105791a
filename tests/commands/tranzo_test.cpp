// tranzo list, get, update and delete.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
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

// The fields requested when `--fields` is absent or contains only blanks and commas. `expect_read`
// compares this string exactly, so the order matters.
const std::string DEFAULT_FIELDS =
    "name,id,effective_status,campaign_id,optimization_goal,billing_event,daily_budget,"
    "lifetime_budget,targeting,start_time,end_time";
// The same exact text that the create command prints for a missing account.
const std::string MISSING_ACCOUNT =
    "Error: No ad account configured.\n"
    "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.\n";

// Each test gets a fresh harness whose environment names `act_1` and whose platform holds that
// account.
struct AdSets : ::testing::Test {
  Harness h;

  // `list` on the account road and `update` rely on this environment. Tests that need no account
  // erase it themselves.
  void SetUp() override {
    h.env["AD_ACCOUNT_ID"] = "act_1";
    h.platform().put_object("act_1", {{"name", "Main"}});
  }

  // An ad set whose keys are deliberately not in column order.
  Json morning() const {
    return {{"targeting", {{"geo_locations", {{"countries", {"US"}}}}}},
            {"name", "Morning"},
            {"campaign_id", "55"},
            {"effective_status", "ACTIVE"},
            {"optimization_goal", "LINK_CLICKS"},
            {"billing_event", "IMPRESSIONS"},
            {"daily_budget", "5000"},
            {"start_time", "2024-06-01T00:00:00-0700"},
            {"end_time", "2024-07-01T00:00:00-0700"}};
  }

  // `orvo [--output F] ads tranzo <args...>`
  Result run(std::vector<std::string> args, const std::string& input = "",
             const std::string& format = "") {
    // The subcommand prefix goes in first. The output option is then placed in front of it, giving
    // `--output F ads tranzo ...`.
    args.insert(args.begin(), {"ads", "tranzo"});
    if (!format.empty()) args.insert(args.begin(), {"--output", format});
    // `input` is fed to the command as its standard input, which is where the delete prompt reads
    // its answer.
    return h.run(args, input);
  }
};

// Where the SDK puts "fields" in the query is its own business; the rest must match exactly.
void expect_read(const fake::LoggedRequest& req, const std::string& path, const std::string& fields,
                 const Json& rest = Json::object()) {
  EXPECT_EQ(req.method, "GET");
  EXPECT_EQ(req.path, path);
  Json params = req.params;
  EXPECT_EQ(params.value("fields", ""), fields);
  // Erasing works on the local copy, so the logged request is left untouched.
  params.erase("fields");
  EXPECT_EQ(params.dump(), rest.dump());
}

// --- list ---------------------------------------------------------------------------------

TEST_F(AdSets, ListTakesTheCampaignOrTheAccountRoad) {
  // The campaign and the account each hold one ad set with a distinct name. The first output cell
  // therefore shows which edge was read.
  h.platform().put_object("55", {{"name", "Spring"}});
  h.platform().add_child("55", "adsets", {{"name", "Of campaign"}});
  h.platform().add_child("act_1", "adsets", {{"name", "Of account"}});
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> account;  // absent: no ad account configured
    std::string path, fields, limit, first_cell;
  };
  // Rules traced by the cases: an empty campaign id falls back to the account. The account prefix
  // is added even for "1". A campaign id needs no account, and with a campaign even an empty
  // account value is fine. The default limit is "10". Blank fields fall back to `DEFAULT_FIELDS`.
  const std::vector<Case> cases = {
      {{}, "act_1", "/act_1/adsets", DEFAULT_FIELDS, "10", "Of account"},
      // An empty campaign id means no campaign.
      {{""}, "act_1", "/act_1/adsets", DEFAULT_FIELDS, "10", "Of account"},
      // The account prefix is the client's business, not the command's.
      {{}, "1", "/act_1/adsets", DEFAULT_FIELDS, "10", "Of account"},
      // The campaign road never needs an account.
      {{"55"}, std::nullopt, "/55/adsets", DEFAULT_FIELDS, "10", "Of campaign"},
      {{"55", "-l", "25", "--fields", "name, id"},
       "",
       "/55/adsets",
       "name,id",
       "25",
       "Of campaign"},
      {{"--limit", "3", "--fields", " , ,"},
       "act_1",
       "/act_1/adsets",
       DEFAULT_FIELDS,
       "3",
       "Of account"},
  };
  for (const auto& c : cases) {
    // The environment persists across iterations, so each case sets or erases the account
    // explicitly.
    if (c.account)
      h.env["AD_ACCOUNT_ID"] = *c.account;
    else
      h.env.erase("AD_ACCOUNT_ID");
    std::vector<std::string> args = {"list"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args, "", "plain");
    ASSERT_EQ(r.status, 0) << r.err;
    // Plain output separates cells with tabs, so the text before the first tab is the name of the
    // first row.
    EXPECT_EQ(r.out.substr(0, r.out.find('\t')), c.first_cell);
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    // The limit is sent as a string, next to the fields, with no other parameter.
    expect_read(reqs[0], c.path, c.fields, {{"limit", c.limit}});
  }
}

// No range check of our own: the platform judges the limit.
TEST_F(AdSets, ListSendsAnyLimitUnchanged) {
  // Zero and a negative limit pass through unchanged. The command does no range check of its own.
  for (const char* limit : {"0", "-5"}) {
    auto r = run({"list", "--limit", limit});
    // Only a usage error is ruled out here. Whatever the fake platform answers for such limits is
    // not part of this check.
    EXPECT_NE(r.status, 2) << r.err;
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    expect_read(reqs[0], "/act_1/adsets", DEFAULT_FIELDS, {{"limit", limit}});
  }
}

TEST_F(AdSets, ListWithoutAccountReportsAndBuildsNothing) {
  // Both an empty account value and an unset variable must be refused in the same way.
  for (const char* account : std::initializer_list<const char*>{"", nullptr}) {
    if (account)
      h.env["AD_ACCOUNT_ID"] = account;
    else
      h.env.erase("AD_ACCOUNT_ID");
    // `--fields` is given to show that the account check still comes first and no request is
    // built.
    auto r = run({"list", "--fields", "name"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, MISSING_ACCOUNT);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(h.take_requests().empty());
  }
}

TEST_F(AdSets, ListShowsDefaultColumnsAndJsonShowsEverything) {
  // Linking object 123 into the account's edge makes it the one ad set that `list` returns.
  h.platform().put_object("123", morning());
  h.platform().add_to_edge("act_1", "adsets", "123");
  auto table = run({"list"});
  ASSERT_EQ(table.status, 0) << table.err;
  // The table shows only some default fields, in a fixed order. Each column is as wide as its
  // longest cell and is followed by two spaces: NAME is 7 wide for "Morning", and START_TIME is 24
  // wide for its value. The empty lifetime budget is padded like any other cell.
  EXPECT_EQ(table.out,
            "NAME     EFFECTIVE_STATUS  ID   OPTIMIZATION_GOAL  BILLING_EVENT  DAILY_BUDGET  "
            "LIFETIME_BUDGET  START_TIME              \n"
            "-------  ----------------  ---  -----------------  -------------  ------------  "
            "---------------  ------------------------\n"
            "Morning  ACTIVE            123  LINK_CLICKS        IMPRESSIONS    5000          "
            "                 2024-06-01T00:00:00-0700\n");

  // Requested but not shown: campaign_id, targeting and end_time reach JSON only.
  auto json = run({"list"}, "", "json");
  // With JSON output, every requested field appears, including those left out of the table.
  ASSERT_EQ(json.status, 0) << json.err;
  auto rows = Json::parse(json.out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["campaign_id"], "55");
  EXPECT_EQ(rows[0]["end_time"], "2024-07-01T00:00:00-0700");
  EXPECT_EQ(rows[0]["targeting"]["geo_locations"]["countries"][0], "US");
}

TEST_F(AdSets, ListEmptyAndRejected) {
  // Campaign 55 exists but has no ad sets. The list is then empty, stdout stays blank even in
  // JSON, and the notice goes to stderr with status 0.
  h.platform().put_object("55", {{"name", "Spring"}});
  auto empty = run({"list", "55"}, "", "json");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err, "No results.\n");

  // For reads, only the code and message are shown. The user message in the body is left out.
  h.platform().fail_next(
      "GET", "/act_1/adsets", 400,
      fake::error_body(100, "Tried accessing nonexisting field (spend)", "Not shown for reads"));
  auto r = run({"list", "--fields", "spend"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Tried accessing nonexisting field (spend)\n");
  EXPECT_EQ(r.out, "");
}

// --- get ----------------------------------------------------------------------------------

TEST_F(AdSets, GetNeedsNoAccountAndHonoursFields) {
  // `get` reads by ad set id and needs no account.
  h.env.erase("AD_ACCOUNT_ID");
  h.platform().put_object("123", morning());
  auto r = run({"get", "123"}, "", "plain");
  ASSERT_EQ(r.status, 0) << r.err;
  // In plain output, the missing lifetime budget leaves an empty field, which is the double tab.
  EXPECT_EQ(r.out,
            "Morning\tACTIVE\t123\tLINK_CLICKS\tIMPRESSIONS\t5000\t\t2024-06-01T00:00:00-0700\n");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  expect_read(reqs[0], "/123", DEFAULT_FIELDS);

  // With explicit fields, the columns follow the order given in `--fields`, not the default column
  // order.
  r = run({"get", "123", "--fields", "end_time,name"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "END_TIME                  NAME   \n"
            "------------------------  -------\n"
            "2024-07-01T00:00:00-0700  Morning\n");
  reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  expect_read(reqs[0], "/123", "end_time,name");
}

// Like list, a rejected get prints only the short error, with no user message, and exits with
// status 4.
TEST_F(AdSets, GetRejectedShowsNoUserMessage) {
  h.platform().fail_next("GET", "/123", 400,
                         fake::error_body(100, "Unsupported get request", "Not shown for reads"));
  auto r = run({"get", "123"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Unsupported get request\n");
  EXPECT_EQ(r.out, "");
}

// --- update -------------------------------------------------------------------------------

TEST_F(AdSets, UpdateSendsEveryGivenOptionInOrder) {
  // `update` posts straight to the ad set's id, so no account is involved.
  h.env.erase("AD_ACCOUNT_ID");  // update never needs one
  struct Case {
    std::vector<std::string> args;
    Json params;
  };
  // Every given option is sent, even a zero, an empty string, a negative budget or text that is
  // not a time. The parameter order is fixed as name, status, daily budget, bid amount, end time,
  // whatever order the options were given in.
  const std::vector<Case> cases = {
      // Only "given" counts: 0 and "" are changes.
      {{"--daily-budget", "0"}, {{"daily_budget", "0"}}},
      {{"--bid-amount", "0"}, {{"bid_amount", "0"}}},
      {{"--name", ""}, {{"name", ""}}},
      {{"--lifetime-budget", "-1"}, {{"lifetime_budget", "-1"}}},
      {{"--end-time", "not a time"}, {{"end_time", "not a time"}}},
      {{"--end-time", "2024-07-01", "--bid-amount", "300", "--daily-budget", "10000", "--status",
        "ARCHIVED", "--name", "New Name"},
       {{"name", "New Name"},
        {"status", "ARCHIVED"},
        {"daily_budget", "10000"},
        {"bid_amount", "300"},
        {"end_time", "2024-07-01"}}},
  };
  for (const auto& c : cases) {
    // The object is put back before each case so that the read-back after the update finds it.
    h.platform().put_object("123", {{"name", "Old"}});
    std::vector<std::string> args = {"update", "123"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Updated ad set 123.\n");
    auto reqs = h.take_requests();
    // A successful update makes two requests: the POST of the changes, then a read-back with the
    // default fields.
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].path, "/123");
    EXPECT_EQ(reqs[0].params.dump(), c.params.dump());
    expect_read(reqs[1], "/123", DEFAULT_FIELDS);
  }
}

TEST_F(AdSets, UpdateRefusals) {
  struct Case {
    std::vector<std::string> args;
    std::string err;  // exact, or a part of the library's usage error
  };
  // The budget conflict is checked first, even when both budgets are zero. Giving no change
  // options at all is refused with a list of the options. The remaining cases are parser errors: a
  // lower-case status, options that update does not declare, and a fractional budget.
  const std::vector<Case> cases = {
      // The conflict comes first, whatever else is given.
      {{"--daily-budget", "0", "--lifetime-budget", "0"},
       "Error: Specify either --daily-budget or --lifetime-budget, not both.\n"},
      {{"--name", "X", "--daily-budget", "1", "--lifetime-budget", "2"},
       "Error: Specify either --daily-budget or --lifetime-budget, not both.\n"},
      {{},
       "Error: No update options provided. Use --name, --status, --daily-budget, "
       "--lifetime-budget, --bid-amount, or --end-time.\n"},
      {{"--status", "paused"}, "--status"},
      {{"--bid-strategy", "COST_CAP"}, "--bid-strategy"},
      {{"--fields", "name"}, "--fields"},
      {{"--daily-budget", "10.5"}, "--daily-budget"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"update", "123"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args);
    EXPECT_EQ(r.status, 2) << c.err;
    // The cases that start with `Error: ` are the command's own messages and are compared exactly.
    // The rest only need to name the option.
    if (c.err.starts_with("Error: "))
      EXPECT_EQ(r.err, c.err);
    else
      EXPECT_THAT(r.err, HasSubstr(c.err));
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(h.take_requests().empty());
  }
}

// A rejected update prints only the short error and makes no read-back.
TEST_F(AdSets, UpdateRejectedPrintsOnlyTheShortError) {
  h.platform().put_object("123", {{"name", "Old"}});
  h.platform().fail_next("POST", "/123", 400,
                         fake::error_body(100, "Invalid parameter", "Budget too low"));
  auto r = run({"update", "123", "--daily-budget", "1"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Invalid parameter\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(h.take_requests().size(), 1u);  // no read-back
}

// A failed read-back does not turn a successful update into an error: the status stays 0 and
// stdout stays empty.
TEST_F(AdSets, UpdateReadBackFailureIsSilent) {
  h.platform().put_object("123", {{"name", "Old"}});
  h.platform().fail_next("GET", "/123", 500,
                         fake::error_body(2, "Service temporarily unavailable"));
  auto r = run({"update", "123", "--name", "New"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Updated ad set 123.\n");
  EXPECT_EQ(r.out, "");
}

// The output is the record that was read back, shown with the default columns.
TEST_F(AdSets, UpdateShowsTheReadBack) {
  h.platform().put_object("123", morning());
  auto r = run({"update", "123", "--status", "PAUSED"}, "", "plain");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Morning\tACTIVE\t123\tLINK_CLICKS\tIMPRESSIONS\t5000\t\t2024-06-01T00:00:00-0700\n");

  // The expected values show the posted name merged into the stored record, with its other fields
  // such as `campaign_id` kept.
  r = run({"update", "123", "--name", "Evening"}, "", "json");
  ASSERT_EQ(r.status, 0) << r.err;
  auto rows = Json::parse(r.out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["name"], "Evening");
  EXPECT_EQ(rows[0]["campaign_id"], "55");
}

// --- delete -------------------------------------------------------------------------------

TEST_F(AdSets, DeleteAsksUnlessForced) {
  // The prompt names the ad set, shows its id and warns that its ads go too. It is printed on
  // stderr.
  const std::string prompt =
      "Delete ad set 'Morning' (123)? This will also delete its ads. [y/N]: ";
  struct Case {
    std::vector<std::string> extra;
    std::string input;
    int status;
    bool deleted;
    bool prompted;
  };
  // Only a yes answer or `--force`/`-f` deletes. An answer of "n" or no input at all aborts with
  // status 1 and prints "Aborted!".
  const std::vector<Case> cases = {
      {{}, "y\n", 0, true, true},        {{}, "n\n", 1, false, true},  {{}, "", 1, false, true},
      {{"--force"}, "", 0, true, false}, {{"-f"}, "", 0, true, false},
  };
  for (const auto& c : cases) {
    // The object is put back before each case, because an earlier case may have deleted it.
    h.platform().put_object("123", {{"name", "Morning"}});
    std::vector<std::string> args = {"delete", "123"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    // Even with JSON output, delete prints nothing to stdout.
    auto r = run(args, c.input, "json");
    EXPECT_EQ(r.status, c.status) << c.input;
    EXPECT_EQ(r.out, "");
    if (c.prompted)
      EXPECT_THAT(r.err, HasSubstr(prompt));
    else
      EXPECT_THAT(r.err, Not(HasSubstr("[y/N]")));
    EXPECT_THAT(r.err, c.deleted ? HasSubstr("Deleted ad set 'Morning' (123).\n")
                                 : HasSubstr("Aborted!\n"));

    // The name is read first, also under --force.
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), c.deleted ? 2u : 1u);
    expect_read(reqs[0], "/123", "name,id");
    if (c.deleted) {
      EXPECT_EQ(reqs[1].method, "DELETE");
      EXPECT_EQ(reqs[1].path, "/123");
    }
  }
}

// An ad set without a name is shown by its id in both the prompt and the success message.
TEST_F(AdSets, DeleteOfNamelessAdSetShowsItsId) {
  h.platform().put_object("123", {{"status", "PAUSED"}});
  // "yes" is accepted as a confirmation, not just "y".
  auto r = run({"delete", "123"}, "yes\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Delete ad set '123' (123)? This will also delete its ads."));
  EXPECT_THAT(r.err, HasSubstr("Deleted ad set '123' (123).\n"));
}

TEST_F(AdSets, DeleteRejections) {
  // The lookup fails: no prompt and nothing deleted, even with --force.
  auto r = run({"delete", "999", "--force"});
  EXPECT_EQ(r.status, 4);
  EXPECT_THAT(r.err, HasSubstr("Error: API error (100): "));
  EXPECT_THAT(r.err, Not(HasSubstr("Delete ad set")));
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "GET");

  // The deletion fails after the lookup: no success message.
  h.platform().put_object("123", {{"name", "Morning"}});
  // The deletion error shows only the code and message, with no user message and no success line.
  h.platform().fail_next("DELETE", "/123", 400,
                         fake::error_body(1487, "Cannot delete", "Not shown for deletes"));
  r = run({"delete", "123", "--force"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (1487): Cannot delete\n");
  EXPECT_EQ(r.out, "");
}

// The same declined prompt, driven through `testing::run_binary` with the harness environment and
// "n" as input. It must abort with status 1 and leave the ad set on the platform.
TEST_F(AdSets, BinaryDeclinedPromptAborts) {
  h.platform().put_object("123", {{"name", "Morning"}});
  auto declined = testing::run_binary({"ads", "tranzo", "delete", "123"}, h.env, "n\n");
  EXPECT_EQ(declined.status, 1);
  EXPECT_EQ(declined.out, "");
  EXPECT_THAT(declined.err, HasSubstr("Delete ad set 'Morning' (123)? This will also delete its "
                                      "ads. [y/N]: "));
  EXPECT_THAT(declined.err, HasSubstr("Aborted!\n"));
  ASSERT_TRUE(h.platform().object("123").has_value());
}

}  // namespace
}  // namespace orvo
