// The README's seed for the fake platform serves a walk through every group: a newcomer who
// follows the README sees each command work.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/harness.hpp"

namespace orvo::testing {
namespace {

using ::testing::HasSubstr;

TEST(Walk, EveryGroupWorksOnTheReadmeSeed) {
  Harness h("walk-token-123");
  // The seed path comes from the ORVO_WALK_SEED macro, which the build must define.
  std::ifstream seed(ORVO_WALK_SEED);
  // A missing or unreadable seed file fails the test at once and names the path.
  ASSERT_TRUE(seed) << ORVO_WALK_SEED;
  // The whole file is parsed as one JSON document and loaded before any command runs.
  h.platform().seed(fake::Json::parse(seed));
  // Commands given no account, such as "campaign list" and "vaultra current", read this one.
  h.env["AD_ACCOUNT_ID"] = "act_1";

  struct Step {
    std::vector<std::string> args;
    // Only a substring is checked, so the layout of the output around it can change freely.
    std::string shows;  // a text the output must hold
  };
  // The steps share one harness and run in order, so later steps see what earlier ones made. Each
  // create names the id returned by the create before it (100000001, then 100000002) as its
  // parent. The ids expected are the ones the fake hands out to new objects, in sequence.
  const std::vector<Step> walk = {
      {{"vaultra", "list"}, "Main account"},
      {{"vaultra", "get"}, "Europe/Berlin"},
      {{"vaultra", "current"}, "Ad Account ID: act_1"},
      {{"page", "list"}, "Client Cafe"},
      {{"page", "get", "300"}, "Acme Shop"},
      {{"campaign", "list"}, "Spring sale"},
      {{"campaign", "get", "120001"}, "OUTCOME_SALES"},
      {{"tranzo", "list", "120001"}, "Berlin adults"},
      {{"tranzo", "get", "130001"}, "OFFSITE_CONVERSIONS"},
      {{"creative", "list"}, "Spring visual"},
      {{"creative", "get", "140001"}, "Spring is here"},
      {{"ad", "list", "130001"}, "Spring ad"},
      {{"ad", "get", "150001"}, "Spring ad"},
      {{"insights", "get"}, R"("spend":"12.34")"},
      {{"study", "list"}, "Lift test"},
      {{"guidance", "list"}, "Spend is capped early each day"},
      {{"product-item", "list", "--catalog-id", "500"}, "Blue mug"},
      {{"product-item", "get", "510"}, "mug-1"},
      {{"product-feed", "list", "--catalog-id", "500"}, "Daily feed"},
      {{"product-feed", "get", "520"}, "PRODUCTS"},
      {{"product-set", "list", "--catalog-id", "500"}, "Mugs"},
      {{"product-set", "get", "530"}, "Mugs"},
      {{"dataset", "list"}, "Acme pixel"},
      {{"dataset", "get", "600"}, "Acme pixel"},
      // And a chain of changes on top of what the seed holds.
      {{"campaign", "create", "--name", "Summer", "--objective", "OUTCOME_SALES"}, "100000001"},
      {{"tranzo", "create", "100000001", "--name", "Summer adults", "--optimization-goal",
        "LINK_CLICKS", "--billing-event", "IMPRESSIONS", "--daily-budget", "1000",
        "--targeting-countries", "DE"},
       "100000002"},
      {{"ad", "create", "100000002", "--name", "Summer ad", "--creative-id", "140001"},
       "100000003"},
      {{"ad", "list", "100000002"}, "Summer ad"},
      {{"product-item", "create", "--catalog-id", "500", "--name", "Red mug", "--retailer-id",
        "mug-2", "--url", "https://shop.example/mug-2", "--image-url",
        "https://shop.example/mug-2.jpg", "--price", "999", "--currency", "EUR"},
       "100000004"},
      {{"dataset", "create", "--name", "Shop pixel"}, "100000005"},
  };
  // EXPECT rather than ASSERT lets the walk go on after a failing step, so one broken command does
  // not hide the others. A failed create can still make the steps that use its id fail too.
  for (const auto& step : walk) {
    std::vector<std::string> args{"ads"};
    args.insert(args.end(), step.args.begin(), step.args.end());
    // The trace prints the full argument list, so a failure names the exact command.
    SCOPED_TRACE(::testing::PrintToString(args));
    auto r = h.run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr(step.shows));
  }
}

}  // namespace
}  // namespace orvo::testing
