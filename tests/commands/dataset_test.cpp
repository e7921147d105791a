// dataset group help, list and get.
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

// The six fields every dataset read asks for, in the order the command sends them; expect_request
// compares params exactly, so a change in order or spelling breaks the list and get tests.
const std::string PIXEL_FIELDS =
    "id,name,creation_time,last_fired_time,owner_business,is_unavailable";

// Builds a fake pixel with fixed creation time and owner; an empty `fired` becomes an empty
// last_fired_time, which plain output shows as an empty last column.
Json pixel(const std::string& name, const std::string& fired) {
  return {{"name", name},
          {"creation_time", "2024-01-02T03:04:05+0000"},
          {"last_fired_time", fired},
          {"owner_business", {{"id", "b1"}, {"name", "Biz"}}},
          {"is_unavailable", false}};
}

// One decoded request: method, path and every parameter ("fields" included) exactly.
void expect_request(const fake::LoggedRequest& req, const std::string& method,
                    const std::string& path, const Json& params) {
  // EXPECT rather than ASSERT, so one bad request still reports the other mismatches in the same
  // call.
  EXPECT_EQ(req.method, method);
  EXPECT_EQ(req.path, path);
  // On mismatch the dump shows the whole decoded parameter set.
  EXPECT_EQ(req.params, params) << req.params.dump();
}

// The limit goes over the wire as a string, so the default 25 is sent as "25".
Json pixel_read(const std::string& limit) {
  return {{"fields", PIXEL_FIELDS}, {"limit", limit}};
}

// --- list ---------------------------------------------------------------------------------

TEST(DatasetList, TakesTheBusinessRoadElseTheAccountRoad) {
  // Each case sets BUSINESS_ID and AD_ACCOUNT_ID (nullopt leaves the variable unset), adds global
  // options, and lists the exact requests expected, in order.
  struct Case {
    const char* what;
    std::optional<std::string> business, account;
    std::vector<std::string> args;                   // global options after "ads"
    std::vector<std::pair<std::string, Json>> reqs;  // path, params
  };
  // Resolving a business from an account reads only its business field.
  const Json account_read = {{"fields", "business"}};
  const std::vector<Case> cases = {
      {"configured business wins over the account", "b1", "act_7", {}, {{"/b1/adspixels", pixel_read("25")}}},
      {"global option", std::nullopt, std::nullopt, {"--business-id", "b1"},
       {{"/b1/adspixels", pixel_read("25")}}},
      {"business of the configured account", std::nullopt, "act_7", {},
       {{"/act_7", account_read}, {"/b1/adspixels", pixel_read("25")}}},
      {"account without a business", std::nullopt, "act_8", {},
       {{"/act_8", account_read}, {"/act_8/adspixels", pixel_read("25")}}},
      {"account without its prefix", "", "8", {},
       {{"/act_8", account_read}, {"/act_8/adspixels", pixel_read("25")}}},
  };
  // Each case gets a fresh Harness, so env settings and request logs never carry over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    // act_7 has a business b1 and act_8 has none, so the account road either jumps to
    // /b1/adspixels or stays on /act_8/adspixels.
    h.platform().put_object("act_7", {{"business", {{"id", "b1"}, {"name", "Biz"}}}});
    h.platform().put_object("act_8", {{"name", "No business"}});
    h.platform().add_child("b1", "adspixels", pixel("Shop", "2024-05-01T00:00:00+0000"));
    h.platform().add_child("act_8", "adspixels", pixel("Agency", ""));
    // An empty string is set as given; the last case shows BUSINESS_ID "" counting as no business
    // and "8" gaining the act_ prefix.
    if (c.business) h.env["BUSINESS_ID"] = *c.business;
    if (c.account) h.env["AD_ACCOUNT_ID"] = *c.account;

    std::vector<std::string> args = {"--output", "plain", "ads"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"dataset", "list"});
    auto r = h.run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Which pixel is printed follows from the last request path: b1's edge holds only Shop,
    // act_8's only Agency.
    bool business = c.reqs.back().first == "/b1/adspixels";
    // Plain output is tab-separated name, id, creation time and last fired time; Agency's empty
    // fired time leaves a tab followed directly by the newline.
    EXPECT_EQ(r.out, business ? "Shop\t100000001\t2024-01-02T03:04:05+0000\t2024-05-01T00:00:00+0000\n"
                              : "Agency\t100000002\t2024-01-02T03:04:05+0000\t\n");
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), c.reqs.size());
    // Only the request count is asserted first, so a missing or extra request fails before any
    // index is read.
    for (std::size_t i = 0; i < reqs.size(); ++i)
      expect_request(reqs[i], "GET", c.reqs[i].first, c.reqs[i].second);
  }
}

// The loop runs once with both variables set to "" and once with them unset; both must give the
// same report.
TEST(DatasetList, NeitherBusinessNorAccountIsReportedBeforeAnything) {
  for (const char* value : {"", static_cast<const char*>(nullptr)}) {
    Harness h;
    if (value) {
      h.env["BUSINESS_ID"] = value;
      h.env["AD_ACCOUNT_ID"] = value;
    }
    // The missing settings are named even when the token is missing too.
    h.env.erase("ACCESS_TOKEN");
    auto r = h.run({"--output", "json", "ads", "dataset", "list"});
    // Status 2 with nothing on stdout and no request: the setting check runs before the token
    // check and before any platform call.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Error: No ad account or business ID configured.\n"
              "Use --ad-account-id / AD_ACCOUNT_ID or --business-id / BUSINESS_ID.\n");
    EXPECT_TRUE(h.take_requests().empty());
  }
}

TEST(DatasetList, RendersEveryFormatWithTheDatasetColumns) {
  Harness h;
  h.env["BUSINESS_ID"] = "b1";
  h.platform().add_child("b1", "adspixels", pixel("Shop", "2024-05-01T00:00:00+0000"));
  h.platform().add_child("b1", "adspixels", {{"name", "Bare"}});
  // With a page size of 1 the two children take two pages, and the command must fetch both.
  h.platform().set_max_page(1);

  auto r = h.run({"ads", "dataset", "list", "--limit", "5"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Table columns are padded to the wider of header and values; owner_business and is_unavailable
  // are read but not shown.
  EXPECT_EQ(r.out,
            "NAME  ID         CREATION_TIME             LAST_FIRED_TIME         \n"
            "----  ---------  ------------------------  ------------------------\n"
            "Shop  100000001  2024-01-02T03:04:05+0000  2024-05-01T00:00:00+0000\n"
            "Bare  100000002                                                    \n");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 2u);  // every page
  // Only the first page's request is checked; --limit 5 is sent as "5".
  expect_request(reqs[0], "GET", "/b1/adspixels", pixel_read("5"));
  // Resets the page cap set above before the json run.
  h.platform().set_max_page(0);

  r = h.run({"--output", "json", "ads", "dataset", "list"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto rows = Json::parse(r.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["owner_business"]["id"], "b1");
  EXPECT_EQ(rows[0]["is_unavailable"], false);
  // A child with only a name comes back as just id and name; the json row gains no null entries
  // for the other fields.
  EXPECT_EQ(rows[1], Json({{"id", "100000002"}, {"name", "Bare"}}));

  // A business with an empty adspixels edge prints nothing on stdout and "No results." on stderr,
  // yet exits 0.
  Harness empty;
  empty.env["BUSINESS_ID"] = "b9";
  empty.platform().put_object("b9", {{"name", "Empty"}});
  r = empty.run({"ads", "dataset", "list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "No results.\n");
}

// Both are short reports (no user message) with nothing shown: a refusal on page 2 of the
// edge, and a refused lookup of the account's business, which the host reports.
TEST(DatasetList, RefusalsShowNothing) {
  struct Case {
    std::string path;
    std::size_t after;
    std::size_t requests;
  };
  // First case: /act_8 is read, page 1 succeeds, page 2 is refused, so three requests and no rows
  // printed from page 1; second case: the business lookup itself fails on the only request.
  for (const Case& c : {Case{"/act_8/adspixels", 1, 3}, Case{"/act_8", 0, 1}}) {
    SCOPED_TRACE(c.path);
    Harness h;
    h.env["AD_ACCOUNT_ID"] = "act_8";
    h.platform().put_object("act_8", {{"name", "No business"}});
    for (const char* name : {"A", "B", "C"})
      h.platform().add_child("act_8", "adspixels", {{"name", name}});
    // `after` is the number of matching requests allowed to succeed before the failure is served.
    h.platform().fail_next("GET", c.path, 500,
                           fake::error_body(2, "Service temporarily unavailable", "Retry later."),
                           c.after);
    h.platform().set_max_page(2);
    auto r = h.run({"ads", "dataset", "list"});
    // Status 4 marks a refusal from the platform.
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: API error (2): Service temporarily unavailable\n");
    EXPECT_EQ(h.take_requests().size(), c.requests);
  }
}

// --- get ----------------------------------------------------------------------------------

TEST(DatasetGet, NeedsNoBusinessOrAccount) {
  // No BUSINESS_ID or AD_ACCOUNT_ID is set; get reads the object path directly.
  Harness h;
  h.platform().put_object("42", pixel("Shop", "2024-05-01T00:00:00+0000"));
  auto r = h.run({"--output", "plain", "ads", "dataset", "get", "42"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Shop\t42\t2024-01-02T03:04:05+0000\t2024-05-01T00:00:00+0000\n");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  // A single read asks only for the field list, with no limit.
  expect_request(reqs[0], "GET", "/42", {{"fields", PIXEL_FIELDS}});

  r = h.run({"--output", "json", "ads", "dataset", "get", "42"});
  ASSERT_EQ(r.status, 0) << r.err;
  // JSON output of get is an array holding one object.
  EXPECT_EQ(Json::parse(r.out).size(), 1u);

  // "404" was never put into the fake, which answers with code 100; StartsWith leaves room for a
  // following user-message line.
  r = h.run({"ads", "dataset", "get", "404"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, ::testing::StartsWith("Error: API error (100): Unsupported get request."));
}

// --- help ---------------------------------------------------------------------------------

TEST(DatasetHelp, GroupAndList) {
  Harness h;
  // Group help lists subcommands alphabetically; a long summary such as connect's is cut with
  // "...".
  auto r = h.run({"ads", "dataset", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Usage: orvo ads dataset [OPTIONS] COMMAND [ARGS]...\n"
            "\n"
            "  Manage datasets (ads pixels).\n"
            "\n"
            "  Examples:\n"
            "      orvo ads dataset list\n"
            "      orvo ads dataset get 123456\n"
            "      orvo ads dataset create --name \"My Pixel\"\n"
            "      orvo ads dataset connect 123456 --ad-account-id act_789\n"
            "      orvo ads dataset connect 123456 --catalog-id 789\n"
            "      orvo ads dataset assign-user 123456\n"
            "\n"
            "Options:\n"
            "  --help  Show this message and exit.\n"
            "\n"
            "Commands:\n"
            "  assign-user  Assign a user to a dataset (ads pixel).\n"
            "  connect      Connect a dataset (ads pixel) to an ad account and/or...\n"
            "  create       Create a dataset (ads pixel) in a business.\n"
            "  disconnect   Disconnect a dataset (ads pixel) from an ad account.\n"
            "  get          Get details for a specific dataset (ads pixel).\n"
            "  list         List datasets (ads pixels).\n");

  r = h.run({"ads", "dataset", "list", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Usage: orvo ads dataset list [OPTIONS]\n"
            "\n"
            "  List datasets (ads pixels).\n"
            "\n"
            "  By default, lists datasets for the ad account. Use --business-id\n"
            "  (global) to list all datasets owned by a business instead.\n"
            "\n"
            "  Examples:\n"
            "      orvo ads dataset list\n"
            "      orvo ads --business-id 123456 dataset list\n"
            "      orvo ads dataset list --limit 50\n"
            "      orvo --output json ads dataset list\n"
            "\n"
            "Options:\n"
            "  -l, --limit INTEGER  Maximum number of datasets to return.  [default: 25]\n"
            "  --help               Show this message and exit.\n");
  // Neither help page sends a request.
  EXPECT_TRUE(h.take_requests().empty());
}

}  // namespace
}  // namespace orvo
