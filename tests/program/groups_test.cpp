// Every command group is in the built program: a group left out of the build would otherwise
// vanish without a failing test.
#include <gtest/gtest.h>

#include <string>

#include "support/harness.hpp"

namespace orvo::testing {
namespace {

// The expected text is compared from the Commands heading to the end, so a group added, lost or
// renamed fails the test; the names stand in alphabetical order, padded to the longest ones,
// product-feed and product-item, plus two spaces.
TEST(Program, AdsHelpListsEveryGroup) {
  const Environment env{{"ACCESS_TOKEN", "test-token"}, {"ORVO_API_URL", "http://127.0.0.1:9/v1"}};
  // Help exits before any request, so the unreachable address is never used.
  auto r = run_binary({"ads", "--help"}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  auto at = r.out.find("\nCommands:\n");
  // Stops the test when the heading is missing, since substr with npos would throw
  // std::out_of_range.
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(at),
            "\nCommands:\n"
            "  ad            Manage ads.\n"
            "  campaign      Manage campaigns.\n"
            "  creative      Manage ad creatives.\n"
            "  dataset       Manage datasets (ads pixels).\n"
            "  guidance      Get ad recommendations and guidance.\n"
            "  insights      Query ad performance insights.\n"
            "  page          Manage Tessaly Pages.\n"
            "  product-feed  Manage product feeds within a catalog.\n"
            "  product-item  Manage product items within a catalog.\n"
            "  product-set   Manage product sets within a catalog.\n"
            "  study         Manage ad studies (experiments / lift studies).\n"
            "  tranzo        Manage ad sets.\n"
            "  vaultra       Manage ad accounts.\n");
}

}  // namespace
}  // namespace orvo::testing
