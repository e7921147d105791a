// Every list takes records only: an item of a page that is not a JSON object is an answer not
// understood, whatever the group and the output, and nothing is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.hpp"

namespace orvo::testing {
namespace {

TEST(ListItems, ItemsThatAreNotRecordsAreNotUnderstood) {
  struct Case {
    std::vector<std::string> args;  // after "ads"
    std::string path;               // the edge the list reads
  };
  const Case cases[] = {
      {{"campaign", "list"}, "/act_1/campaigns"},
      {{"tranzo", "list"}, "/act_1/adsets"},
      {{"ad", "list"}, "/act_1/ads"},
      {{"creative", "list"}, "/act_1/adcreatives"},
      {{"study", "list"}, "/act_1/impacting_ad_studies"},
      {{"guidance", "list"}, "/act_1/recommendations"},
      {{"product-item", "list", "--catalog-id", "C"}, "/C/products"},
      {{"product-feed", "list", "--catalog-id", "C"}, "/C/product_feeds"},
      {{"product-set", "list", "--catalog-id", "C"}, "/C/product_sets"},
      {{"dataset", "list"}, "/900/adspixels"},
      {{"vaultra", "list"}, "/me/adaccounts"},
      {{"page", "list"}, "/900/owned_pages"},
  };
  const std::string body = R"({"data":[1,"x",null]})";
  for (const auto& c : cases) {
    for (const char* format : {"table", "json"}) {
      SCOPED_TRACE(c.path + " " + format);
      Harness h;
      h.env["AD_ACCOUNT_ID"] = "act_1";
      h.env["BUSINESS_ID"] = "900";
      h.platform().serve_raw("GET", c.path, 200, body);
      std::vector<std::string> args = {"--output", format, "ads"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      auto r = h.run(args);
      EXPECT_EQ(r.status, 4);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err,
                "Error: API error (200): the platform's answer was not understood (a list item "
                "that is not a JSON object): " +
                    body + "\n");
    }
  }
}

}  // namespace
}  // namespace orvo::testing
