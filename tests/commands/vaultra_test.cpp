/*
 * Drives the `ads vaultra` commands (list, get, current) through a Harness, which runs the CLI
 * with the given arguments and environment against a fake platform. Each test then checks the exit
 * status, stdout, stderr and the requests the fake logged. Every test builds a fresh Harness, so
 * stored objects, environment and the request log never carry over between tests. take_requests
 * drains the log, so each check sees only requests made since the last drain. seed_accounts stores
 * two accounts on the "me" adaccounts edge, and expect_edge_read checks one logged GET.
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
using testing::Harness;

// The "fields" value every list and get request must carry, comma-joined in exactly this order;
// table and plain output show only the first five, while amount_spent appears only in JSON.
const std::string ACCOUNT_FIELDS = "id,name,account_status,currency,timezone_name,amount_spent";

// Links act_1 before act_22, which is the row order the list tests expect. account_status is
// stored as a number but amount_spent as a string, and the JSON test checks it comes back as the
// string "1234".
void seed_accounts(Harness& h) {
  h.platform().put_object("me", {{"id", "me"}, {"name", "System user"}});
  h.platform().put_object("act_1", {{"id", "act_1"},
                                    {"name", "Main"},
                                    {"account_status", 1},
                                    {"currency", "USD"},
                                    {"timezone_name", "America/New_York"},
                                    {"amount_spent", "1234"}});
  h.platform().put_object("act_22", {{"id", "act_22"},
                                     {"name", "Second account"},
                                     {"account_status", 2},
                                     {"currency", "EUR"},
                                     {"timezone_name", "Europe/Berlin"},
                                     {"amount_spent", "0"}});
  h.platform().add_to_edge("me", "adaccounts", "act_1");
  h.platform().add_to_edge("me", "adaccounts", "act_22");
}

// The first request's parameters, "fields" checked apart: where the SDK puts it is its own
// business, the order of the command's own parameters is ours.
void expect_edge_read(const fake::LoggedRequest& req, const std::string& path,
                      const std::string& fields, const Json& rest) {
  EXPECT_EQ(req.method, "GET");
  EXPECT_EQ(req.path, path);
  // Works on a copy so erasing "fields" leaves the logged request intact; value() turns a missing
  // "fields" into "" so it fails the comparison rather than throwing.
  Json params = req.params;
  EXPECT_EQ(params.value("fields", ""), fields);
  params.erase("fields");
  // The remaining parameters must match exactly, so any extra or missing parameter fails; dump()
  // prints what was left.
  EXPECT_EQ(params, rest) << params.dump();
}

TEST(VaultraList, RendersEveryFormat) {
  // Each column is padded to its widest cell plus two spaces, the last one included:
  // "Europe/Berlin" (13) is padded to 16, the width of "America/New_York".
  const std::string table =
      "ID      NAME            ACCOUNT_STATUS  CURRENCY  TIMEZONE_NAME   \n"
      "------  --------------  --------------  --------  ----------------\n"
      "act_1   Main            1               USD       America/New_York\n"
      "act_22  Second account  2               EUR       Europe/Berlin   \n";
  // Plain output has no header and no padding, just tab-separated cells.
  const std::string plain =
      "act_1\tMain\t1\tUSD\tAmerica/New_York\n"
      "act_22\tSecond account\t2\tEUR\tEurope/Berlin\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // Without --output the table format is used; --output is a top-level option and so comes before
  // "ads".
  for (const Case& c : std::vector<Case>{{{"ads", "vaultra", "list"}, table},
                                         {{"--output", "plain", "ads", "vaultra", "list"}, plain}}) {
    Harness h;
    seed_accounts(h);
    auto r = h.run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    // With no --limit, "25" is sent, and the default page size returns both accounts in a single
    // request.
    expect_edge_read(reqs[0], "/me/adaccounts", ACCOUNT_FIELDS, {{"limit", "25"}});
  }

  // JSON shows every field, the amount spent among them.
  Harness h;
  seed_accounts(h);
  auto r = h.run({"--output", "json", "ads", "vaultra", "list"});
  ASSERT_EQ(r.status, 0) << r.err;
  // JSON output is an array with one object per account.
  auto rows = nlohmann::json::parse(r.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["id"], "act_1");
  EXPECT_EQ(rows[0]["amount_spent"], "1234");
  EXPECT_EQ(rows[1]["id"], "act_22");
  EXPECT_EQ(rows[1]["timezone_name"], "Europe/Berlin");
}

TEST(VaultraList, LimitIsSentUnchangedAndEveryPageIsRead) {
  // Pages of one, smaller than the limit: all three accounts come back.
  Harness h;
  // One item per page makes three accounts take three requests, which shows the command follows
  // each further page instead of stopping after the first.
  h.platform().set_max_page(1);
  seed_accounts(h);
  h.platform().put_object("act_3", {{"id", "act_3"}, {"name", "Third"}});
  h.platform().add_to_edge("me", "adaccounts", "act_3");
  // Configured account plays no part in the listing.
  h.env["AD_ACCOUNT_ID"] = "act_22";
  auto r = h.run({"--output", "plain", "ads", "vaultra", "list", "--limit", "5"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("act_1\t"));
  EXPECT_THAT(r.out, HasSubstr("act_22\t"));
  EXPECT_THAT(r.out, HasSubstr("act_3\t"));
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 3u);
  // Only the first request's parameters are pinned; for the later page reads, only the path is
  // checked.
  expect_edge_read(reqs[0], "/me/adaccounts", ACCOUNT_FIELDS, {{"limit", "5"}});
  for (auto& req : reqs) EXPECT_EQ(req.path, "/me/adaccounts");

  // Zero and negative limits reach the platform as written rather than being rejected or clamped,
  // and the command still succeeds.
  for (std::string limit : {"0", "-5"}) {
    Harness h2;
    // serve_raw answers with this fixed body; it carries no further page, so one request is made.
    h2.platform().serve_raw("GET", "/me/adaccounts", 200,
                            R"({"data":[{"id":"act_9","name":"Nine"}]})");
    auto r2 = h2.run({"--output", "plain", "ads", "vaultra", "list", "-l", limit});
    EXPECT_EQ(r2.status, 0) << r2.err;
    // Fields missing from the response become empty cells: act_9 and Nine, then three empty cells
    // for status, currency and timezone.
    EXPECT_EQ(r2.out, "act_9\tNine\t\t\t\n");
    auto reqs2 = h2.take_requests();
    ASSERT_EQ(reqs2.size(), 1u);
    expect_edge_read(reqs2[0], "/me/adaccounts", ACCOUNT_FIELDS, {{"limit", limit}});
  }
}

TEST(VaultraList, NoAccountsAndRejection) {
  Harness h;
  // An empty result prints nothing to stdout, even in JSON mode; the notice goes to stderr and the
  // status stays 0.
  h.platform().serve_raw("GET", "/me/adaccounts", 200, R"({"data":[]})");
  auto r = h.run({"--output", "json", "ads", "vaultra", "list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "No results.\n");

  Harness h2;
  h2.platform().fail_next("GET", "/me/adaccounts", 400,
                          fake::error_body(190, "Invalid OAuth access token.", "Log in again."));
  auto r2 = h2.run({"ads", "vaultra", "list"});
  // API rejections exit with status 4 and print nothing to stdout.
  EXPECT_EQ(r2.status, 4);
  EXPECT_EQ(r2.out, "");
  // The user-facing message is never added here.
  EXPECT_EQ(r2.err, "Error: API error (190): Invalid OAuth access token.\n");
}

TEST(VaultraGet, AccountPrefixRule) {
  struct Case {
    // nullopt means the argument is not passed at all, and likewise for the environment variable
    // below.
    std::optional<std::string> arg;
    std::optional<std::string> configured;
    std::string path;
  };
  // "act_" is prepended unless the id already starts with exactly "act_"; when the argument is
  // absent or empty, AD_ACCOUNT_ID is used under the same rule.
  const std::vector<Case> cases{
      {"123456", std::nullopt, "/act_123456"},
      {"act_123456", std::nullopt, "/act_123456"},
      {"ACT_99", std::nullopt, "/act_ACT_99"},     // the prefix test is case-sensitive
      {" 12", std::nullopt, "/act_ 12"},           // nothing is trimmed
      {"", "789", "/act_789"},                     // an empty argument counts as omitted
      {std::nullopt, "789", "/act_789"},
      {std::nullopt, "act_789", "/act_789"},
      {"555", "789", "/act_555"},                  // the argument wins
  };
  for (const Case& c : cases) {
    // Labels any failure inside this iteration with the expected path.
    SCOPED_TRACE(c.path);
    Harness h;
    // Drops the leading slash to get the object id, which is stored so the GET succeeds.
    const std::string id = c.path.substr(1);
    h.platform().put_object(id, {{"id", id}, {"name", "Acct"}});
    if (c.configured) h.env["AD_ACCOUNT_ID"] = *c.configured;
    std::vector<std::string> args{"ads", "vaultra", "get"};
    if (c.arg) args.push_back(*c.arg);
    auto r = h.run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].path, c.path);
    // get sends only "fields", with no limit.
    EXPECT_EQ(reqs[0].params, Json({{"fields", ACCOUNT_FIELDS}}));
  }
}

TEST(VaultraGet, NoAccountSpecified) {
  // An unset and an empty AD_ACCOUNT_ID both count as no account: a usage error (status 2) that
  // sends no request.
  for (const auto& configured : std::vector<std::optional<std::string>>{std::nullopt, ""}) {
    Harness h;
    if (configured) h.env["AD_ACCOUNT_ID"] = *configured;
    auto r = h.run({"ads", "vaultra", "get"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Error: No ad account specified.\n"
              "Pass an account ID (e.g., act_123456) or set --ad-account-id / AD_ACCOUNT_ID.\n");
    EXPECT_TRUE(h.take_requests().empty());
  }
}

TEST(VaultraGet, RendersAndReportsRejection) {
  Harness h;
  seed_accounts(h);
  // "1" becomes act_1; with a single row, the ID column is five wide ("act_1").
  auto r = h.run({"ads", "vaultra", "get", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "ID     NAME  ACCOUNT_STATUS  CURRENCY  TIMEZONE_NAME   \n"
            "-----  ----  --------------  --------  ----------------\n"
            "act_1  Main  1               USD       America/New_York\n");

  // The same harness is reused; JSON output is still an array, here of one element.
  r = h.run({"--output", "json", "ads", "vaultra", "get", "act_1"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto rows = nlohmann::json::parse(r.out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["amount_spent"], "1234");

  r = h.run({"--output", "plain", "ads", "vaultra", "get", "act_22"});
  EXPECT_EQ(r.out, "act_22\tSecond account\t2\tEUR\tEurope/Berlin\n");

  // Drains the requests from the three runs above; the result is discarded.
  h.take_requests();
  // fail_next applies only to the next GET on /act_404, which is where the argument "404" leads.
  h.platform().fail_next("GET", "/act_404", 400,
                         fake::error_body(100, "Unsupported get request.", "Check the id."));
  r = h.run({"ads", "vaultra", "get", "404"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: API error (100): Unsupported get request.\n");
}

TEST(VaultraCurrent, ShowsTheConfiguredAccountAsIs) {
  // current prints the same line in every format, makes no request, and shows the value without
  // adding the act_ prefix.
  for (std::string format : {"table", "json", "plain"}) {
    Harness h;
    h.env["AD_ACCOUNT_ID"] = "123";
    auto r = h.run({"--output", format, "ads", "vaultra", "current"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Ad Account ID: 123\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(h.take_requests().empty());
  }
  Harness h;
  // --ad-account-id belongs to the "ads" group, so it comes before the subcommand, and it wins
  // here with no environment set.
  auto r = h.run({"ads", "--ad-account-id", "act_5", "vaultra", "current"});
  EXPECT_EQ(r.out, "Ad Account ID: act_5\n");
}

TEST(VaultraCurrent, NoAccountIsNotAnError) {
  // Unlike get, a missing account is not an error here: status 0, empty stdout, and a hint on
  // stderr.
  for (const auto& configured : std::vector<std::optional<std::string>>{std::nullopt, ""}) {
    Harness h;
    if (configured) h.env["AD_ACCOUNT_ID"] = *configured;
    auto r = h.run({"ads", "vaultra", "current"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "No ad account configured.\nSet one with --ad-account-id or AD_ACCOUNT_ID.\n");
  }
}

TEST(VaultraUsage, LibraryErrors) {
  // Argument-parser errors: an extra positional, a non-integer limit, a second id, and arguments
  // or options that current does not take. AD_ACCOUNT_ID is set, so get fails on its extra
  // argument, not on a missing account.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"ads", "vaultra", "list", "extra"},
           {"ads", "vaultra", "list", "--limit", "abc"},
           {"ads", "vaultra", "get", "1", "2"},
           {"ads", "vaultra", "current", "x"},
           {"ads", "vaultra", "current", "--limit", "1"}}) {
    Harness h;
    h.env["AD_ACCOUNT_ID"] = "1";
    auto r = h.run(args);
    // The last argument names the failing case.
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(h.take_requests().empty());
  }
}

TEST(VaultraHelp, TextsAsWritten) {
  Harness h;
  // Help goes to stdout with status 0.
  auto r = h.run({"ads", "vaultra", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("  Manage ad accounts.\n"
                               "\n"
                               "  Examples:\n"
                               "      orvo ads vaultra list\n"
                               "      orvo ads vaultra get act_123456\n"
                               "      orvo ads vaultra current\n"));

  r = h.run({"ads", "vaultra", "list", "--help"});
  EXPECT_THAT(r.out, HasSubstr(
      "  List ad accounts you have access to.\n"
      "\n"
      "  Shows all ad accounts the authenticated user or system user can manage.\n"
      "  Use an account ID from this list with --ad-account-id or AD_ACCOUNT_ID.\n"
      "\n"
      "  Examples:\n"
      "      orvo ads vaultra list\n"
      "      orvo ads vaultra list --limit 50\n"
      "      orvo --output json ads vaultra list\n"));
  // Flag names, value type, description and default are each checked separately, so line wrapping
  // does not affect these checks.
  EXPECT_THAT(r.out, HasSubstr("-l, --limit INTEGER"));
  EXPECT_THAT(r.out, HasSubstr("Maximum number of ad accounts to return."));
  EXPECT_THAT(r.out, HasSubstr("[default: 25]"));

  r = h.run({"ads", "vaultra", "get", "--help"});
  EXPECT_THAT(r.out, HasSubstr("Usage: orvo ads vaultra get [OPTIONS] [ACCOUNT_ID]\n"));
  EXPECT_THAT(r.out, HasSubstr(
      "  Get details for a specific ad account.\n"
      "\n"
      "  If ACCOUNT_ID is omitted, uses the currently configured ad account\n"
      "  (--ad-account-id or AD_ACCOUNT_ID).\n"
      "\n"
      "  Examples:\n"
      "      orvo ads vaultra get act_123456\n"
      "      orvo ads vaultra get" + std::string(23, ' ') + "# uses configured ad account\n"
      "      orvo --output json ads vaultra get act_123456\n"));

  r = h.run({"ads", "vaultra", "current", "--help"});
  EXPECT_THAT(r.out, HasSubstr("  Show the currently configured ad account.\n"
                               "\n"
                               "  Examples:\n"
                               "      orvo ads vaultra current\n"));
}

}  // namespace
}  // namespace orvo
