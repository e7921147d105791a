// dataset create, assign-user, connect and disconnect.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/harness.hpp"

namespace orvo {
namespace {

using fake::Json;
using testing::Harness;
using testing::Result;

// Expected stderr when a command needs a business and neither a business ID nor an account that
// resolves to one is configured; these cases exit with status 2.
const std::string NO_BUSINESS =
    "Error: No business ID available.\n"
    "Use --business-id, set BUSINESS_ID, or configure an ad account\n"
    "with --ad-account-id / AD_ACCOUNT_ID so the business can be resolved.\n";

// The new dataset's id: the fake's first fresh id.
const std::string NEW_ID = "100000001";

// Every test gets a fresh Harness seeded the same way: business b1, pixel "1", catalog cat1,
// account act_7 owned by b1, and a /me answer of user u9.
struct Datasets : ::testing::Test {
  Harness h;

  void SetUp() override {
    h.platform().put_object("b1", {{"name", "Biz"}});
    h.platform().put_object("1", {{"name", "Shop pixel"}});
    h.platform().put_object("cat1", {{"name", "Catalog"}});
    h.platform().put_object("act_7", {{"business", {{"id", "b1"}}}});
    // /me is served raw, so a test can replace the answer by serving it again, as
    // CreateWarnsWhenTheAssignmentFails and AssignUserFailures do.
    h.platform().serve_raw("GET", "/me", 200, R"({"id":"u9"})");
  }

  // `orvo [--output F] ads dataset <args...>`
  Result run(std::vector<std::string> args, const std::string& input = "",
             const std::string& format = "") {
    // "ads dataset" goes in first, then the format is put before it, because --output is a
    // top-level option that must come before "ads".
    args.insert(args.begin(), {"ads", "dataset"});
    if (!format.empty()) args.insert(args.begin(), {"--output", format});
    // `input` feeds stdin, which the disconnect confirmation reads.
    return h.run(args, input);
  }

  // The decoded request log as [method, path, params] triples, then cleared.
  Json requests() {
    // take_requests empties the log, so each call sees only the requests since the previous one; a
    // bare requests() call just clears it.
    Json log = Json::array();
    for (const auto& req : h.take_requests()) log.push_back({req.method, req.path, req.params});
    return log;
  }
};

// The own-user lookup asks for the id field only.
const Json ME = {"GET", "/me", {{"fields", "id"}}};

// Tasks travel as one JSON-array string, e.g. R"(["ADVERTISE","ANALYZE"])", not as repeated
// parameters.
Json assignment(const std::string& pixel, const std::string& user, const std::string& tasks) {
  return {"POST", "/" + pixel + "/assigned_users", {{"user", user}, {"tasks", tasks}}};
}

// --- create -------------------------------------------------------------------------------

TEST_F(Datasets, CreateInTheResolvedBusinessAndAssignTheOwnUser) {
  struct Case {
    const char* what;
    std::vector<std::string> global;
    // A null lookup means the business was given directly and no account is read.
    Json lookup;  // the account read of the resolution, if any
  };
  const std::vector<Case> cases = {
      {"configured business", {"--business-id", "b1"}, nullptr},
      {"business of the account", {"--ad-account-id", "act_7"},
       {"GET", "/act_7", {{"fields", "business"}}}},
  };
  // Both cases share one fixture, so the second create adds a second pixel to b1; the expected id
  // is read back from the edge rather than fixed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"ads"};
    args.insert(args.end(), c.global.begin(), c.global.end());
    args.insert(args.end(), {"dataset", "create", "--name", "My Pixel"});
    auto r = h.run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string id = h.platform().edge_ids("b1", "adspixels").back();
    EXPECT_EQ(r.err, "Created dataset 'My Pixel' (ID: " + id +
                         ")\nAssigned current user (u9) to dataset.\n");
    // The created dataset is shown as a one-column table whose width matches the nine-character
    // id.
    EXPECT_EQ(r.out, "ID       \n---------\n" + id + "\n");
    Json expected = Json::array();
    if (!c.lookup.is_null()) expected.push_back(c.lookup);
    expected.push_back({"POST", "/b1/adspixels", {{"name", "My Pixel"}}});
    expected.push_back(ME);
    // After creating, the command looks up /me and grants ADVERTISE, ANALYZE and EDIT, in that
    // order.
    expected.push_back(assignment(id, "u9", R"(["ADVERTISE","ANALYZE","EDIT"])"));
    EXPECT_EQ(requests(), expected);
  }
}

// The fixture sets no business or account, so the business check fails with status 2 and no
// request.
TEST_F(Datasets, CreateWithoutBusinessSendsNothing) {
  auto r = run({"create", "--name", "X"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, NO_BUSINESS);
  EXPECT_EQ(requests(), Json::array());
}

TEST_F(Datasets, CreateRefusals) {
  // A business id that a query value must encode.
  const std::string business = "b 1&x=2/é";
  // The odd business exists in the fake, so the create POST reaches the refusal queued for its
  // raw, unencoded path.
  h.platform().put_object(business, {{"name", "Odd"}});
  struct Case {
    const char* what;
    Json body;
    int status;
    std::string err;
  };
  // Only the exact phrase "Pixel Terms of Service" in the user message turns the refusal into
  // status 3 with a settings link; the business id there is percent-encoded with é as UTF-8 bytes
  // (%C3%A9), while a lower-case phrase or a missing user message falls back to the generic API
  // error at status 4.
  const std::vector<Case> cases = {
      {"terms refusal",
       fake::error_body(100, "Invalid parameter",
                        "Before you go on, accept the Pixel Terms of Service for this business."),
       3,
       "Error: You must accept the Pixel Terms of Service before creating a dataset.\n"
       "Visit your Business Settings to accept the TOS:\n"
       "https://business.orvo.com/latest/settings/events_dataset_and_pixel/"
       "?business_id=b%201%26x%3D2%2F%C3%A9\n"},
      {"the phrase in other letter case",
       fake::error_body(100, "Invalid parameter", "accept the pixel terms of service"), 4,
       "Error: API error (100): Invalid parameter\naccept the pixel terms of service\n"},
      {"no user message", fake::error_body(100, "Invalid parameter"), 4,
       "Error: API error (100): Invalid parameter\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    h.platform().fail_next("POST", "/" + business + "/adspixels", 400, c.body);
    auto r = h.run({"--output", "json", "ads", "--business-id", business, "dataset", "create",
                    "--name", "P"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    // A refused create sends nothing after it: no /me lookup and no assignment.
    EXPECT_EQ(requests().size(), 1u);
  }
}

// A failed assignment after a successful create is only a warning: status 0 and the dataset is
// still printed.
TEST_F(Datasets, CreateWarnsWhenTheAssignmentFails) {
  h.env["BUSINESS_ID"] = "b1";
  struct Case {
    const char* what;
    std::optional<std::string> me;   // a /me answer replacing the usual one
    bool assignment_refused;
    std::string warning;
    std::size_t requests;
  };
  const std::vector<Case> cases = {
      {"assignment refused", std::nullopt, true, "(#200) Permissions error", 3},
      {"own user without an id", R"({"name":"Me"})", false,
       "the platform's answer names no user id", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The replaced /me answer stays served for later cases; only the last case replaces it.
    if (c.me) h.platform().serve_raw("GET", "/me", 200, *c.me);
    // The next fresh id is the dataset's.
    std::string next = std::to_string(100000001 + h.platform().edge_ids("b1", "adspixels").size());
    if (c.assignment_refused)
      h.platform().fail_next("POST", "/" + next + "/assigned_users", 403,
                             fake::error_body(200, "(#200) Permissions error", "Ask an admin."));
    auto r = run({"create", "--name", "P"}, "", "json");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Created dataset 'P' (ID: " + next +
                         ")\nWarning: Could not assign user to dataset: " + c.warning + "\n");
    // JSON output of create is an array holding one object with only the new id.
    EXPECT_EQ(Json::parse(r.out), Json::parse(R"([{"id":")" + next + R"("}])"));
    // Three requests when the assignment POST is refused; two when /me names no id, as the
    // assignment is never sent.
    EXPECT_EQ(requests().size(), c.requests);
  }
}

// The create answer carries no id, so stderr prints "ID: None", the table shows the fields as
// received, and the /me lookup and assignment are skipped.
TEST_F(Datasets, CreateAnswerWithoutIdIsShownAsReceived) {
  h.platform().serve_raw("POST", "/b1/adspixels", 200, R"({"name":"","extra":1})");
  auto r = h.run({"ads", "--business-id", "b1", "dataset", "create", "--name", ""});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Created dataset '' (ID: None)\n");
  EXPECT_EQ(r.out, "NAME  EXTRA\n----  -----\n      1    \n");
  // An empty --name is still sent, as name "".
  EXPECT_EQ(requests(), Json::array({{"POST", "/b1/adspixels", {{"name", ""}}}}));
}

// --- assign-user --------------------------------------------------------------------------

TEST_F(Datasets, AssignUserTasksAndUser) {
  struct Case {
    std::vector<std::string> args;
    bool looks_up;
    std::string user, tasks_sent, tasks_shown;
  };
  // Default tasks are ADVERTISE and ANALYZE; repeated tasks are kept in order, duplicates
  // included; an empty --user-id counts as absent and triggers the /me lookup.
  const std::vector<Case> cases = {
      {{}, true, "u9", R"(["ADVERTISE","ANALYZE"])", "ADVERTISE, ANALYZE"},
      {{"--user-id", "789", "--tasks", "EDIT", "--tasks", "EDIT"}, false, "789",
       R"(["EDIT","EDIT"])", "EDIT, EDIT"},
      {{"--user-id", "", "--tasks", "UPLOAD"}, true, "u9", R"(["UPLOAD"])", "UPLOAD"},
      {{"--tasks", "EDIT", "--tasks", "ADVERTISE", "--tasks", "EDIT"}, true, "u9",
       R"(["EDIT","ADVERTISE","EDIT"])", "EDIT, ADVERTISE, EDIT"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"assign-user", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args, "", "json");
    ASSERT_EQ(r.status, 0) << r.err;
    // assign-user writes only its confirmation to stderr, even with JSON output.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Assigned user '" + c.user + "' to dataset '1' with tasks: " + c.tasks_shown +
                         ".\n");
    Json expected = Json::array();
    if (c.looks_up) expected.push_back(ME);
    expected.push_back(assignment("1", c.user, c.tasks_sent));
    EXPECT_EQ(requests(), expected);
  }
}

// Task names are checked case-sensitively against the four choices, with status 2 before any
// request.
TEST_F(Datasets, AssignUserRefusesTasksInOtherCase) {
  auto r = run({"assign-user", "1", "--tasks", "edit"});
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, ::testing::HasSubstr("Error: Invalid value for '--tasks': 'edit' is not one of "
                                          "'ADVERTISE', 'ANALYZE', 'EDIT', 'UPLOAD'.\n"));
  EXPECT_EQ(requests(), Json::array());
}

TEST_F(Datasets, AssignUserFailures) {
  struct Case {
    const char* what;
    std::string fail_path;  // "" for none
    std::optional<std::string> me;
    std::string err;
    Json sent;
  };
  // Any failure here gives status 4: a refused /me stops before the assignment, a /me answer whose
  // id is null is reported as API error 200, and a refused assignment comes after a successful
  // lookup.
  const std::vector<Case> cases = {
      {"own user lookup refused", "/me", std::nullopt,
       "Error: API error (190): Session expired\nPlease log in again.\n", Json::array({ME})},
      {"own user without an id", "", R"({"id":null})",
       "Error: API error (200): the platform's answer names no user id\n", Json::array({ME})},
      {"assignment refused", "/1/assigned_users", std::nullopt,
       "Error: API error (190): Session expired\nPlease log in again.\n",
       Json::array({ME, assignment("1", "u9", R"(["ADVERTISE","ANALYZE"])")})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // /me is re-served each case because the second case leaves a null id behind.
    h.platform().serve_raw("GET", "/me", 200, c.me.value_or(R"({"id":"u9"})"));
    if (!c.fail_path.empty())
      h.platform().fail_next(c.fail_path == "/me" ? "GET" : "POST", c.fail_path, 401,
                             fake::error_body(190, "Session expired", "Please log in again."));
    auto r = run({"assign-user", "1"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(requests(), c.sent);
  }
}

// --- connect ------------------------------------------------------------------------------

TEST_F(Datasets, ConnectSharesAccountThenCatalog) {
  h.env["BUSINESS_ID"] = "b1";
  // The business goes with every share, and the account id is sent with one lower-case "act_"
  // prefix removed.
  auto share = [](const std::string& account) {
    return Json{"POST", "/1/shared_accounts", {{"account_id", account}, {"business", "b1"}}};
  };
  // The catalog link sends the pixel id inside a JSON-array string.
  const Json attach = {"POST", "/cat1/external_event_sources",
                       {{"external_event_sources", R"(["1"])"}}};
  struct Case {
    std::vector<std::string> args;
    std::string err;
    Json sent;
  };
  // Worked prefix cases: "act_789" and "789" both send "789", "ACT_789" is kept as is,
  // "act_act_789" loses only the first prefix, and "act_" sends ""; an empty --ad-account-id
  // counts as not given; the share always comes before the catalog, whatever the option order.
  const std::vector<Case> cases = {
      {{"--ad-account-id", "act_789"}, "Connected dataset '1' to ad account 'act_789'.\n",
       Json::array({share("789")})},
      {{"--ad-account-id", "789"}, "Connected dataset '1' to ad account '789'.\n",
       Json::array({share("789")})},
      {{"--ad-account-id", "ACT_789"}, "Connected dataset '1' to ad account 'ACT_789'.\n",
       Json::array({share("ACT_789")})},
      {{"--ad-account-id", "act_act_789"}, "Connected dataset '1' to ad account 'act_act_789'.\n",
       Json::array({share("act_789")})},
      {{"--ad-account-id", "act_"}, "Connected dataset '1' to ad account 'act_'.\n",
       Json::array({share("")})},
      {{"--catalog-id", "cat1"}, "Connected dataset '1' to catalog 'cat1'.\n",
       Json::array({attach})},
      {{"--ad-account-id", "", "--catalog-id", "cat1"},
       "Connected dataset '1' to catalog 'cat1'.\n", Json::array({attach})},
      {{"--catalog-id", "cat1", "--ad-account-id", "act_789"},
       "Connected dataset '1' to ad account 'act_789'.\n"
       "Connected dataset '1' to catalog 'cat1'.\n",
       Json::array({share("789"), attach})},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"connect", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args, "", "json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(requests(), c.sent);
  }
}

TEST_F(Datasets, ConnectCatalogNeedsNoBusinessButAnAccountDoes) {
  // The fixture has no business, yet a catalog-only connect succeeds with its single request.
  auto r = run({"connect", "1", "--catalog-id", "cat1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(requests().size(), 1u);

  // Adding an account makes the business required, and the check fails before even the catalog
  // request.
  r = run({"connect", "1", "--ad-account-id", "act_789", "--catalog-id", "cat1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, NO_BUSINESS);
  EXPECT_EQ(requests(), Json::array());
}

TEST_F(Datasets, ConnectNeedsAnOptionBeforeAnything) {
  // With the token removed, the option check must still be the one reported.
  h.env.erase("ACCESS_TOKEN");
  // Empty option values count as missing.
  for (auto args : std::vector<std::vector<std::string>>{{"connect", "1"},
                                                         {"connect", "1", "--ad-account-id", ""},
                                                         {"connect", "1", "--catalog-id", ""}}) {
    auto r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Error: Provide at least one of --ad-account-id or --catalog-id.\n");
  }
  EXPECT_EQ(requests(), Json::array());
}

TEST_F(Datasets, ConnectOwnAccountOptionIsNotTheGlobalOne) {
  // The global account feeds the business; the command's own names the account to share with.
  h.platform().put_object("act_5", {{"business", {{"id", "b1"}}}});
  // The global --ad-account-id act_5 only resolves the business (GET /act_5 gives b1), while the
  // command's own --ad-account-id act_789 names the account to share with.
  auto r = h.run({"ads", "--ad-account-id", "act_5", "dataset", "connect", "1",
                  "--ad-account-id", "act_789"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Connected dataset '1' to ad account 'act_789'.\n");
  EXPECT_EQ(requests(),
            Json::array({{"GET", "/act_5", {{"fields", "business"}}},
                         {"POST", "/1/shared_accounts", {{"account_id", "789"}, {"business", "b1"}}}}));
}

TEST_F(Datasets, ConnectFailures) {
  h.env["BUSINESS_ID"] = "b1";
  struct Case {
    std::string method, path, err;
    std::size_t sent;
  };
  // Both refusals use the same error body; `sent` counts how far the command got before stopping.
  const std::vector<Case> cases = {
      // The share refused: the catalog is not tried.
      {"POST", "/1/shared_accounts", "Error: API error (100): Invalid parameter\nNo such account.\n", 1},
      // The catalog refused: the share stays, and its line with it.
      {"POST", "/cat1/external_event_sources",
       "Connected dataset '1' to ad account 'act_789'.\n"
       "Error: API error (100): Invalid parameter\nNo such account.\n",
       2},
  };
  for (const auto& c : cases) {
    h.platform().fail_next(c.method, c.path, 400,
                           fake::error_body(100, "Invalid parameter", "No such account."));
    auto r = run({"connect", "1", "--ad-account-id", "act_789", "--catalog-id", "cat1"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(requests().size(), c.sent);
  }
}

// Nothing was changed before the first step fails to reach the platform: that is an unreachable
// platform (status 1), not a follow-up lost after a change (status 4).
TEST_F(Datasets, ConnectThatCannotReachThePlatformChangedNothing) {
  // Port 9 on loopback makes the first request fail to connect.
  h.env["ORVO_API_URL"] = "http://127.0.0.1:9/v1";  // nothing listens there
  h.env["BUSINESS_ID"] = "b1";
  for (auto args : std::vector<std::vector<std::string>>{
           {"connect", "1", "--catalog-id", "cat1"},
           {"connect", "1", "--ad-account-id", "act_789", "--catalog-id", "cat1"}}) {
    // args[2] is the option of the first step: the catalog alone, or the account share first.
    SCOPED_TRACE(args[2]);  // the first option names the first step
    auto r = run(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, ::testing::StartsWith("Error: cannot reach the platform at 127.0.0.1:9: "));
    // The whole report is one line: its only newline is the last character.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

// --- disconnect ---------------------------------------------------------------------------

TEST_F(Datasets, DisconnectAsksUnlessForced) {
  // The question and both messages name the account with its act_ prefix removed.
  const std::string question =
      "Disconnected dataset '1' from ad account '789'? [y/N]: ";
  const std::string done = "Disconnected dataset '1' from ad account '789'.\n";
  const Json unshare = {"DELETE", "/1/shared_accounts", {{"account_id", "789"}, {"business", "b1"}}};
  struct Case {
    std::optional<std::string> business;
    std::vector<std::string> extra;
    std::string input;
    int status;
    std::string err;
    Json sent;
  };
  // Answering "n" exits 1 with "Aborted!" and sends nothing; -f and --force skip the question;
  // with no business the error comes first, even though stdin says yes.
  const std::vector<Case> cases = {
      {"b1", {}, "y\n", 0, question + done, Json::array({unshare})},
      {"b1", {}, "n\n", 1, question + "Aborted!\n", Json::array()},
      {"b1", {"-f"}, "", 0, done, Json::array({unshare})},
      {"b1", {"--force"}, "", 0, done, Json::array({unshare})},
      // No business: reported before any question.
      {std::nullopt, {}, "y\n", 2, NO_BUSINESS, Json::array()},
  };
  for (const auto& c : cases) {
    // The fixture's env persists across cases, so BUSINESS_ID is set or erased each time.
    if (c.business)
      h.env["BUSINESS_ID"] = *c.business;
    else
      h.env.erase("BUSINESS_ID");
    std::vector<std::string> args = {"disconnect", "1", "--ad-account-id", "act_789"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto r = run(args, c.input, "json");
    EXPECT_EQ(r.status, c.status) << c.input;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(requests(), c.sent);
  }
}

TEST_F(Datasets, DisconnectRefusalAndEmptyAccount) {
  h.env["BUSINESS_ID"] = "b1";
  h.platform().fail_next("DELETE", "/1/shared_accounts", 400,
                         fake::error_body(100, "Invalid parameter", "Not shared."));
  auto r = run({"disconnect", "1", "--ad-account-id", "789", "-f"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Invalid parameter\nNot shared.\n");
  // Clears the log of the refused DELETE before the next run.
  requests();

  // Unlike connect, disconnect takes an empty account id as given and sends account_id "".
  r = run({"disconnect", "1", "--ad-account-id", ""}, "y\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "Disconnected dataset '1' from ad account ''? [y/N]: "
            "Disconnected dataset '1' from ad account ''.\n");
  EXPECT_EQ(requests(), Json::array({{"DELETE", "/1/shared_accounts",
                                      {{"account_id", ""}, {"business", "b1"}}}}));

  // Without --ad-account-id the usage check fails with status 2.
  r = run({"disconnect", "1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, ::testing::HasSubstr("Error: Missing option '--ad-account-id'."));
}

// --- the business and configuration checks ------------------------------------------------

// Without a token, which check speaks first shows where each command reaches the platform:
// create and disconnect settle the business before, connect after; a declined question
// reaches nothing.
TEST_F(Datasets, BusinessAndConfigurationChecksComeInEachCommandsOrder) {
  const std::string no_token =
      "Error: No access token configured.\n"
      "Set the ACCESS_TOKEN environment variable to a platform access token.\n";
  struct Case {
    const char* what;
    std::optional<std::string> business;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;
  };
  // create checks the business before the token; connect reaches the token check without asking
  // for a business; disconnect checks the business, then asks, then needs the token only when the
  // answer is yes.
  const std::vector<Case> cases = {
      {"create without business", std::nullopt, {"create", "--name", "P"}, "", 2, NO_BUSINESS},
      {"create with a business", "b1", {"create", "--name", "P"}, "", 2, no_token},
      {"connect without business", std::nullopt, {"connect", "1", "--ad-account-id", "act_789"},
       "", 2, no_token},
      {"disconnect without business", std::nullopt,
       {"disconnect", "1", "--ad-account-id", "act_789"}, "y\n", 2, NO_BUSINESS},
      {"disconnect declined", "b1", {"disconnect", "1", "--ad-account-id", "act_789"}, "n\n", 1,
       "Disconnected dataset '1' from ad account '789'? [y/N]: Aborted!\n"},
      {"disconnect confirmed", "b1", {"disconnect", "1", "--ad-account-id", "act_789"}, "y\n", 2,
       "Disconnected dataset '1' from ad account '789'? [y/N]: " + no_token},
  };
  // Removed once for all cases; no case sends any request.
  h.env.erase("ACCESS_TOKEN");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.business)
      h.env["BUSINESS_ID"] = *c.business;
    else
      h.env.erase("BUSINESS_ID");
    auto r = run(c.args, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(requests(), Json::array());
  }
}

// --- help ---------------------------------------------------------------------------------

TEST_F(Datasets, Help) {
  const std::vector<std::pair<std::string, std::string>> pages = {
      {"get",
       "Usage: orvo ads dataset get [OPTIONS] PIXEL_ID\n"
       "\n"
       "  Get details for a specific dataset (ads pixel).\n"
       "\n"
       "  Examples:\n"
       "      orvo ads dataset get 123456\n"
       "      orvo --output json ads dataset get 123456\n"
       "\n"
       "Options:\n"
       "  --help  Show this message and exit.\n"},
      {"create",
       "Usage: orvo ads dataset create [OPTIONS]\n"
       "\n"
       "  Create a dataset (ads pixel) in a business.\n"
       "\n"
       "  Examples:\n"
       "      orvo ads dataset create --name \"My Pixel\"\n"
       "      orvo ads --business-id 123456 dataset create --name \"My Pixel\"\n"
       "\n"
       "  Datasets are owned by a business. If --business-id is not provided,\n"
       "  the business is resolved from the configured ad account.\n"
       "\n"
       "  After creation, the authenticated user is automatically assigned\n"
       "  to the dataset with ADVERTISE, ANALYZE, and EDIT permissions.\n"
       "\n"
       "Options:\n"
       "  --name TEXT  Name for the dataset (pixel).  [required]\n"
       "  --help       Show this message and exit.\n"},
      {"disconnect",
       "Usage: orvo ads dataset disconnect [OPTIONS] PIXEL_ID\n"
       "\n"
       "  Disconnect a dataset (ads pixel) from an ad account.\n"
       "\n"
       "  Examples:\n"
       "      orvo ads dataset disconnect 123456 --ad-account-id act_789\n"
       "      orvo ads dataset disconnect 123456 --ad-account-id act_789 --force\n"
       "\n"
       "Options:\n"
       "  --ad-account-id TEXT  Ad account ID to unshare the dataset from (e.g.\n"
       "                        act_123456).  [required]\n"
       "  -f, --force           Skip confirmation prompt.\n"
       "  --help                Show this message and exit.\n"},
      {"assign-user",
       "Usage: orvo ads dataset assign-user [OPTIONS] PIXEL_ID\n"
       "\n"
       "  Assign a user to a dataset (ads pixel).\n"
       "\n"
       "  Examples:\n"
       "      orvo ads dataset assign-user 123456\n"
       "      orvo ads dataset assign-user 123456 --user-id 789\n"
       "      orvo ads dataset assign-user 123456 --tasks ADVERTISE --tasks ANALYZE --tasks EDIT\n"
       "\n"
       "Options:\n"
       "  --user-id TEXT                  User ID to assign. Defaults to the\n"
       "                                  authenticated user (/me).\n"
       "  --tasks [ADVERTISE|ANALYZE|EDIT|UPLOAD]\n"
       "                                  Permissions to grant. Repeat for multiple.\n"
       "                                  [default: ADVERTISE, ANALYZE]\n"
       "  --help                          Show this message and exit.\n"},
      {"connect",
       "Usage: orvo ads dataset connect [OPTIONS] PIXEL_ID\n"
       "\n"
       "  Connect a dataset (ads pixel) to an ad account and/or catalog.\n"
       "\n"
       "  Examples:\n"
       "      orvo ads dataset connect 123456 --ad-account-id act_789\n"
       "      orvo ads dataset connect 123456 --catalog-id 789\n"
       "      orvo ads dataset connect 123456 --ad-account-id act_789 --catalog-id 789\n"
       "\n"
       "  Provide at least one of --ad-account-id or --catalog-id. Both can\n"
       "  be specified to connect the dataset to an ad account and a catalog\n"
       "  in a single command.\n"
       "\n"
       "Options:\n"
       "  --ad-account-id TEXT  Ad account ID to connect the dataset to (e.g.\n"
       "                        act_123456).\n"
       "  --catalog-id TEXT     Product catalog ID to connect the dataset to.\n"
       "  --help                Show this message and exit.\n"},
  };
  // Each subcommand's help page is compared whole, with no request sent.
  for (const auto& [command, page] : pages) {
    auto r = run({command, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, page);
  }
  EXPECT_EQ(requests(), Json::array());
}

}  // namespace
}  // namespace orvo
