// campaign create: the checks, the request it sends, and what it shows afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.hpp"

namespace orvo {
namespace {

using fake::Json;
using testing::Harness;
using ::testing::HasSubstr;
using testing::Result;

struct CampaignCreate : ::testing::Test {
  Harness h;

  // Each test starts with an account set and its object seeded, so the read-backs and edge lookups
  // have a parent to use.
  void SetUp() override {
    h.env["AD_ACCOUNT_ID"] = "act_1";
    h.platform().put_object("act_1", {{"name", "Main"}});
  }

  // `orvo [--output F] ads campaign create --name N --objective OUTCOME_SALES <args...>`
  Result create(const std::vector<std::string>& extra, const std::string& format = "",
                const std::string& name = "Sales") {
    // --output goes before the command group. Name and objective are always supplied, so a case
    // only adds its own options.
    std::vector<std::string> args;
    if (!format.empty()) args = {"--output", format};
    for (auto a : {"ads", "campaign", "create", "--name"}) args.push_back(a);
    args.push_back(name);
    args.push_back("--objective");
    args.push_back("OUTCOME_SALES");
    args.insert(args.end(), extra.begin(), extra.end());
    return h.run(args);
  }
};

TEST_F(CampaignCreate, ChecksStopBeforeAnyRequest) {
  const std::string both =
      "Specify either --daily-budget or --lifetime-budget for the campaign, not both.";
  const std::string conflicting =
      "Conflicting budget setup: --tranzo-budget-sharing keeps the budget on the ad sets, so the "
      "campaign must NOT have a budget.\nEither drop --daily-budget/--lifetime-budget here and "
      "set a --daily-budget on each ad set, or keep the campaign budget (CBO) and omit "
      "--tranzo-budget-sharing.";
  const std::string reserved =
      "--tranzo-budget-sharing is not supported with --buying-type RESERVED.";
  const std::string abo_bid =
      "--bid-strategy is a campaign-level setting for CBO or ad set budget sharing (flex) "
      "campaigns.\nFor a plain ABO campaign, omit it here and pass --bid-strategy on `orvo ads "
      "tranzo create` instead.";
  const std::string pacing_needs_budget =
      "--pacing-type is a campaign-level setting that requires a campaign budget (CBO). For an "
      "ABO or flex campaign, set --pacing-type on `orvo ads tranzo create` instead.";
  const std::string no_pacing =
      "--pacing-type no_pacing (accelerated delivery) is only allowed with --bid-strategy "
      "LOWEST_COST_WITH_BID_CAP. Use 'standard' pacing, or set --bid-strategy "
      "LOWEST_COST_WITH_BID_CAP (with a --bid-amount on the ad set).";
  const std::string bad_category =
      "Invalid special ad category 'CREDT'.\nValid: CREDIT, EMPLOYMENT, "
      "FINANCIAL_PRODUCTS_SERVICES, HOUSING, ISSUES_ELECTIONS_POLITICS, "
      "ONLINE_GAMBLING_AND_GAMING, NONE";

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Only the first failing check reports, and the cases pin down that order. A daily budget of 0
  // counts as no budget, so COST_CAP still meets the ABO rule. The pacing value is matched in any
  // case. A category is checked after trimming and uppercasing, so "credt" is reported as 'CREDT'.
  const std::vector<Case> cases = {
      {{"--daily-budget", "5000", "--lifetime-budget", "9000"}, both},
      // Only the first failing check speaks.
      {{"--daily-budget", "5000", "--lifetime-budget", "9000", "--special-ad-categories", "credt"},
       both},
      {{"--tranzo-budget-sharing", "--lifetime-budget", "9000", "--pacing-type", "no_pacing"},
       conflicting},
      {{"--tranzo-budget-sharing", "--buying-type", "RESERVED"}, reserved},
      {{"--bid-strategy", "COST_CAP"}, abo_bid},
      {{"--bid-strategy", "COST_CAP", "--no-tranzo-budget-sharing"}, abo_bid},
      {{"--bid-strategy", "COST_CAP", "--daily-budget", "0"}, abo_bid},
      {{"--pacing-type", "standard", "--tranzo-budget-sharing"}, pacing_needs_budget},
      {{"--daily-budget", "5000", "--pacing-type", "NO_PACING"}, no_pacing},
      {{"--daily-budget", "5000", "--pacing-type", "no_pacing", "--bid-strategy", "COST_CAP"},
       no_pacing},
      {{"--special-ad-categories", "HOUSING, credt,credit"}, bad_category},
  };
  // Every failed check gives status 2, the exact message and no request.
  for (const auto& c : cases) {
    auto r = create(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err, "Error: " + c.message + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(h.take_requests().empty()) << c.message;
  }
}

TEST_F(CampaignCreate, MissingAccountComesFirst) {
  h.env.erase("AD_ACCOUNT_ID");
  // The account check runs before the budget conflict, which would otherwise report first.
  auto r = create({"--daily-budget", "1", "--lifetime-budget", "2"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "Error: No ad account configured.\n"
            "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.\n");
  EXPECT_TRUE(h.take_requests().empty());
}

TEST_F(CampaignCreate, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string names;  // what the library's message must mention
  };
  // Objective and status values must match exactly in case, and the spend cap must be an integer,
  // so "1e3" is a usage error.
  const std::vector<Case> cases = {
      {{"ads", "campaign", "create", "--name", "X"}, "--objective"},
      {{"ads", "campaign", "create", "--objective", "OUTCOME_SALES"}, "--name"},
      {{"ads", "campaign", "create", "--name", "X", "--objective", "outcome_sales"}, "--objective"},
      {{"ads", "campaign", "create", "--name", "X", "--objective", "OUTCOME_SALES", "--status",
        "paused"},
       "--status"},
      {{"ads", "campaign", "create", "--name", "X", "--objective", "OUTCOME_SALES", "--spend-cap",
        "1e3"},
       "--spend-cap"},
  };
  for (const auto& c : cases) {
    auto r = h.run(c.args);
    EXPECT_EQ(r.status, 2) << c.names;
    EXPECT_THAT(r.err, HasSubstr(c.names));
    EXPECT_TRUE(h.take_requests().empty());
  }
}

TEST_F(CampaignCreate, SendsParametersInOrder) {
  struct Case {
    std::vector<std::string> args;
    Json params;  // after name and objective, as the wire carries them
  };
  // ABO sends sharing as false with no bid strategy. CBO fills in LOWEST_COST_WITHOUT_CAP and
  // leaves sharing out. Flex sends both. An explicit --no-tranzo-budget-sharing is still sent
  // beside a budget. Categories are trimmed and uppercased; blanks and NONE are dropped, and
  // duplicates stay.
  const std::vector<Case> cases = {
      // ABO: no bid strategy, sharing explicitly off.
      {{},
       {{"status", "PAUSED"},
        {"special_ad_categories", "[]"},
        {"is_tranzo_budget_sharing_enabled", "false"}}},
      // CBO: the bid strategy is filled in, sharing is left out.
      {{"--daily-budget", "5000"},
       {{"status", "PAUSED"},
        {"special_ad_categories", "[]"},
        {"daily_budget", "5000"},
        {"bid_strategy", "LOWEST_COST_WITHOUT_CAP"}}},
      // A budget of 0 is no budget.
      {{"--daily-budget", "0"},
       {{"status", "PAUSED"},
        {"special_ad_categories", "[]"},
        {"is_tranzo_budget_sharing_enabled", "false"}}},
      {{"--daily-budget", "0", "--lifetime-budget", "9000"},
       {{"status", "PAUSED"},
        {"special_ad_categories", "[]"},
        {"lifetime_budget", "9000"},
        {"bid_strategy", "LOWEST_COST_WITHOUT_CAP"}}},
      // Flex.
      {{"--tranzo-budget-sharing"},
       {{"status", "PAUSED"},
        {"special_ad_categories", "[]"},
        {"bid_strategy", "LOWEST_COST_WITHOUT_CAP"},
        {"is_tranzo_budget_sharing_enabled", "true"}}},
      {{"--tranzo-budget-sharing", "--bid-strategy", "COST_CAP", "--status", "ACTIVE"},
       {{"status", "ACTIVE"},
        {"special_ad_categories", "[]"},
        {"bid_strategy", "COST_CAP"},
        {"is_tranzo_budget_sharing_enabled", "true"}}},
      // The last of the pair wins; a typed "off" is sent beside a budget.
      {{"--tranzo-budget-sharing", "--no-tranzo-budget-sharing", "--daily-budget", "5000"},
       {{"status", "PAUSED"},
        {"special_ad_categories", "[]"},
        {"daily_budget", "5000"},
        {"bid_strategy", "LOWEST_COST_WITHOUT_CAP"},
        {"is_tranzo_budget_sharing_enabled", "false"}}},
      {{"--buying-type", "RESERVED"},
       {{"status", "PAUSED"},
        {"special_ad_categories", "[]"},
        {"buying_type", "RESERVED"},
        {"is_tranzo_budget_sharing_enabled", "false"}}},
      // Pacing: any case in, the list's own spelling out, as a one-element list.
      {{"--daily-budget", "5000", "--pacing-type", "NO_PACING", "--bid-strategy",
        "LOWEST_COST_WITH_BID_CAP"},
       {{"status", "PAUSED"},
        {"special_ad_categories", "[]"},
        {"daily_budget", "5000"},
        {"bid_strategy", "LOWEST_COST_WITH_BID_CAP"},
        {"pacing_type", "[\"no_pacing\"]"}}},
      {{"--special-ad-categories", " housing, ,none,credit ,HOUSING"},
       {{"status", "PAUSED"},
        {"special_ad_categories", "[\"HOUSING\",\"CREDIT\",\"HOUSING\"]"},
        {"is_tranzo_budget_sharing_enabled", "false"}}},
      {{"--special-ad-categories", "NONE"},
       {{"status", "PAUSED"},
        {"special_ad_categories", "[]"},
        {"is_tranzo_budget_sharing_enabled", "false"}}},
      // Empty and zero values are not sent; skadnetwork only when set.
      {{"--spend-cap", "0", "--start-time", "", "--stop-time", "", "--is-skadnetwork-attribution"},
       {{"status", "PAUSED"},
        {"special_ad_categories", "[]"},
        {"is_skadnetwork_attribution", "true"},
        {"is_tranzo_budget_sharing_enabled", "false"}}},
      // Every entry at once, in table order.
      {{"--pacing-type",
        "standard",
        "--smart-promotion-type",
        "GUIDED_CREATION",
        "--no-tranzo-budget-sharing",
        "--is-skadnetwork-attribution",
        "--stop-time",
        "2024-07-01T00:00:00-0700",
        "--start-time",
        "2024-06-01T00:00:00-0700",
        "--spend-cap",
        "100000",
        "--buying-type",
        "AUCTION",
        "--bid-strategy",
        "LOWEST_COST_WITH_BID_CAP",
        "--daily-budget",
        "5000",
        "--special-ad-categories",
        "EMPLOYMENT",
        "--status",
        "ACTIVE"},
       {{"status", "ACTIVE"},
        {"special_ad_categories", "[\"EMPLOYMENT\"]"},
        {"daily_budget", "5000"},
        {"bid_strategy", "LOWEST_COST_WITH_BID_CAP"},
        {"buying_type", "AUCTION"},
        {"spend_cap", "100000"},
        {"start_time", "2024-06-01T00:00:00-0700"},
        {"stop_time", "2024-07-01T00:00:00-0700"},
        {"is_skadnetwork_attribution", "true"},
        {"is_tranzo_budget_sharing_enabled", "false"},
        {"smart_promotion_type", "GUIDED_CREATION"},
        {"pacing_type", "[\"standard\"]"}}},
  };
  for (const auto& c : cases) {
    auto r = create(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].path, "/act_1/campaigns");
    // update appends the case's keys after name and objective, which always lead the body.
    Json expected = {{"name", "Sales"}, {"objective", "OUTCOME_SALES"}};
    expected.update(c.params);
    // The dumps are compared as strings, so key order and the exact string form of each value must
    // both match.
    EXPECT_EQ(reqs[0].params.dump(), expected.dump());
  }
}

TEST_F(CampaignCreate, ShowsTheCreatedCampaign) {
  // Without --fields: whatever the create answer holds, and the name exactly as typed.
  auto r = create({}, "json", "Ünïcode 'quoted' name");
  ASSERT_EQ(r.status, 0) << r.err;
  auto ids = h.platform().edge_ids("act_1", "campaigns");
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(r.err, "Created campaign 'Ünïcode 'quoted' name' (ID: " + ids[0] + ")\n");
  // The fake's create answer holds only the id, so that single field is all the JSON output shows.
  EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::parse("[{\"id\":\"" + ids[0] + "\"}]"));
  h.take_requests();

  // With --fields: a second request reads exactly those fields, shown as the columns.
  r = create({"--fields", "status, name"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 2u);
  auto id = h.platform().edge_ids("act_1", "campaigns").back();
  EXPECT_EQ(reqs[1].method, "GET");
  EXPECT_EQ(reqs[1].path, "/" + id);
  EXPECT_EQ(reqs[1].params.value("fields", ""), "status,name");
  // Each column is as wide as its widest cell, with two spaces between columns. NAME has 4
  // characters and Sales 5, so the header is padded to "NAME " and the dash line has five dashes.
  EXPECT_EQ(r.out,
            "STATUS  NAME \n"
            "------  -----\n"
            "PAUSED  Sales\n");

  // Blanks and commas only: no read-back.
  r = create({"--fields", " , "}, "plain");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(h.take_requests().size(), 1u);
  EXPECT_EQ(r.out, h.platform().edge_ids("act_1", "campaigns").back() + "\n");
}

TEST_F(CampaignCreate, AnswerWithoutIdIsShownWithoutReadBack) {
  h.platform().serve_raw("POST", "/act_1/campaigns", 200, R"({"success":true})");
  auto r = create({"--fields", "name,status"}, "json");
  EXPECT_EQ(r.status, 0) << r.err;
  // As for ads, a missing id is printed as None, and the raw answer is shown without a read-back.
  EXPECT_EQ(r.err, "Created campaign 'Sales' (ID: None)\n");
  EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::parse(R"([{"success":true}])"));
  EXPECT_EQ(h.take_requests().size(), 1u);
}

TEST_F(CampaignCreate, ApiErrors) {
  // The create: the platform's user-facing message is added when there is one.
  struct Case {
    std::string user_message, err;
  };
  // The user message is added on its own line only when the platform sends a non-empty one.
  for (const Case& c : std::vector<Case>{
           {"Daily budget must be at least $1.00",
            "Error: API error (100): Invalid parameter\nDaily budget must be at least $1.00\n"},
           {"", "Error: API error (100): Invalid parameter\n"}}) {
    h.platform().fail_next("POST", "/act_1/campaigns", 400,
                           fake::error_body(100, "Invalid parameter", c.user_message));
    auto r = create({"--daily-budget", "1", "--fields", "name"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(h.take_requests().size(), 1u);
  }

  // The read-back: after the success message, and without the user-facing message.
  h.platform().serve_raw("POST", "/act_1/campaigns", 200, R"({"id":"777"})");
  h.platform().fail_next("GET", "/777", 400,
                         fake::error_body(100, "Unknown field", "Not shown for reads"));
  auto r = create({"--fields", "name"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Created campaign 'Sales' (ID: 777)\nError: API error (100): Unknown field\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace orvo
