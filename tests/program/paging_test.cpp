// --limit caps what a list shows: the edge read stops once it has that many records, whatever
// the size of the pages the platform serves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/harness.hpp"

namespace orvo::testing {
namespace {

using fake::Json;

// `count` named records on an edge.
void seed(fake::FakePlatform& platform, const std::string& parent, const std::string& edge,
          int count) {
  // Each record gets a distinct name, "campaigns 0", "campaigns 1" and so on, so in plain output
  // each one prints as a line of its own. A count of zero or less seeds nothing.
  for (int i = 0; i < count; ++i)
    platform.add_child(parent, edge, {{"name", edge + " " + std::to_string(i)}});
}

TEST(Paging, LimitCapsTheRecordsShownAndThePagesRead) {
  // A page of five, linking a further page, whatever limit was asked.
  Json five = Json::array();
  // These are five records with ids "0" to "4". Because they are served raw, neither the fake's
  // page size nor the limit that was sent changes what one request returns.
  for (int i = 0; i < 5; ++i) five.push_back({{"id", std::to_string(i)}, {"name", "r"}});
  // `rows` is the number of output lines expected, so the number of records shown. `limits` holds
  // the "limit" parameter of every request the platform received, in the order they were sent.
  struct Case {
    const char* name;
    std::vector<std::string> args;  // after "ads"
    std::function<void(fake::FakePlatform&)> setup;
    std::size_t rows;
    std::vector<std::string> limits;  // sent on each request, in order
  };
  const std::vector<std::string> campaigns = {"campaign", "list"};
  // Builds "campaign list" followed by the case's own flags.
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = campaigns;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  // Five records at two per page make three pages (2, 2, 1). That is why the cases that read every
  // record expect three requests.
  auto five_in_pages_of_two = [](fake::FakePlatform& p) {
    seed(p, "act_1", "campaigns", 5);
    p.set_max_page(2);
  };
  // Traced for "3 over pages of 2": the first page gives 2 records and the second brings the count
  // past 3, so the read stops there and sends {"3", "3"}. With 0 or -1, all three pages are read,
  // and each request carries the value as given.
  const Case cases[] = {
      {"2 of 5", with({"--limit", "2"}), [](auto& p) { seed(p, "act_1", "campaigns", 5); }, 2,
       {"2"}},
      {"the default 10 of 12", with({}), [](auto& p) { seed(p, "act_1", "campaigns", 12); }, 10,
       {"10"}},
      {"3 over pages of 2", with({"--limit", "3"}), five_in_pages_of_two, 3, {"3", "3"}},
      {"0: every record", with({"--limit", "0"}), five_in_pages_of_two, 5, {"0", "0", "0"}},
      {"-1: every record", with({"-l", "-1"}), five_in_pages_of_two, 5, {"-1", "-1", "-1"}},
      {"a page longer than the limit is cut",
       with({"--limit", "3"}),
       [&](auto& p) {
         // This single answer ignores the limit and links a next page. Expecting one request shows
         // two things: the five records are cut to three, and the link is not followed.
         p.serve_raw("GET", "/act_1/campaigns", 200,
                     Json{{"data", five},
                          {"paging",
                           {{"cursors", {{"after", "c5"}}},
                            {"next", p.base_url() + "/act_1/campaigns?after=c5"}}}}
                         .dump());
       },
       3,
       {"3"}},
      {"pages: each edge capped on its own",
       {"--business-id", "b1", "page", "list", "--limit", "2"},
       [](auto& p) {
         // Each edge holds four records against a limit of two. The 4 rows are 2 from each edge,
         // and there is one request per edge.
         seed(p, "b1", "owned_pages", 4);
         seed(p, "b1", "client_pages", 4);
       },
       4,
       {"2", "2"}},
  };
  // Each case gets a fresh Harness, so seeded records and logged requests never carry over from
  // one case to the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.env["AD_ACCOUNT_ID"] = "act_1";
    c.setup(h.platform());
    // Plain output is what lets the row count be taken as a count of newlines.
    std::vector<std::string> args = {"--output", "plain", "ads"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = h.run(args);
    // ASSERT returns from the whole test, so a failed run also skips every later case.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n')), c.rows)
        << r.out;
    // A request without a limit parameter records "", so a missing limit still shows up in the
    // comparison.
    std::vector<std::string> limits;
    for (const auto& request : h.take_requests())
      limits.push_back(request.params.value("limit", ""));
    EXPECT_EQ(limits, c.limits);
  }
}

}  // namespace
}  // namespace orvo::testing
