/*
 * Drives the command-line host through a test harness against a fake platform to pin down the page
 * commands: listing a business's owned and client pages, and reading one page by ID. Each test
 * seeds objects and edges or canned raw responses, sets environment values, runs the command, then
 * checks the exit status, stdout, stderr and the exact requests sent, taken from the harness in
 * order. Status 0 marks success, 2 a refusal by the command or its parser, and 4 a rejection
 * reported by the platform.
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
using ::testing::Not;
using testing::Harness;

// The field list every page read must carry; it includes the token even though table and plain
// output never show it.
const std::string PAGE_FIELDS = "id,name,category,access_token";

// Compared whole against stderr, so any wording change in the command must be mirrored here.
const std::string NO_BUSINESS =
    "Error: No business ID available.\n"
    "Use --business-id, set BUSINESS_ID, or configure an ad account\n"
    "with --ad-account-id / AD_ACCOUNT_ID so the business can be resolved.\n";

// Builds a page with exactly the four requested fields, so seeded objects and raw responses match
// what a real read returns.
Json page(const std::string& id, const std::string& name, const std::string& category,
          const std::string& token) {
  return {{"id", id}, {"name", name}, {"category", category}, {"access_token", token}};
}

// The fields parameter is checked on its own and then erased, so what remains must be exactly one
// limit parameter; any extra filter the command adds makes this fail. The limit is passed as text,
// as parameters arrive on the wire.
void expect_edge_read(const fake::LoggedRequest& req, const std::string& path,
                      const std::string& limit) {
  EXPECT_EQ(req.method, "GET");
  EXPECT_EQ(req.path, path);
  Json params = req.params;
  EXPECT_EQ(params.value("fields", ""), PAGE_FIELDS);
  params.erase("fields");
  EXPECT_EQ(params, Json({{"limit", limit}})) << params.dump();
}

// Business b1 owns page 1 and has page 3 as a client page.
void seed_business(Harness& h) {
  h.platform().put_object("b1", {{"id", "b1"}, {"name", "Biz"}});
  h.platform().put_object("1", page("1", "Alpha", "Shop", "tokA"));
  h.platform().put_object("3", page("3", "Gamma", "Media", "tokC"));
  h.platform().add_to_edge("b1", "owned_pages", "1");
  h.platform().add_to_edge("b1", "client_pages", "3");
}

TEST(PageList, RendersEveryFormatTokenOnlyInJson) {
  Harness h;
  seed_business(h);
  h.env["BUSINESS_ID"] = "b1";

  auto r = h.run({"ads", "page", "list"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Each column is padded to its widest cell or header, e.g. NAME is five wide because Alpha and
  // Gamma are, and the padding stays on the last column too.
  EXPECT_EQ(r.out,
            "ID  NAME   CATEGORY\n"
            "--  -----  --------\n"
            "1   Alpha  Shop    \n"
            "3   Gamma  Media   \n");
  EXPECT_EQ(r.err, "");
  auto reqs = h.take_requests();
  // One read per edge, owned before client, both with the default limit of 25.
  ASSERT_EQ(reqs.size(), 2u);
  expect_edge_read(reqs[0], "/b1/owned_pages", "25");
  expect_edge_read(reqs[1], "/b1/client_pages", "25");

  r = h.run({"--output", "plain", "ads", "page", "list"});
  // Plain output is tab-separated with no header and, like the table, no token.
  EXPECT_EQ(r.out, "1\tAlpha\tShop\n3\tGamma\tMedia\n");

  r = h.run({"--output", "json", "ads", "page", "list"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Of the three formats, only JSON carries access_token.
  auto rows = nlohmann::json::parse(r.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["access_token"], "tokA");
  EXPECT_EQ(rows[1]["access_token"], "tokC");
}

TEST(PageList, OwnedFirstThenNewClientPagesWithLastValues) {
  Harness h;
  h.platform().put_object("b1", {{"id", "b1"}});
  h.platform().put_object("1", page("1", "Alpha", "Shop", "tokA"));
  h.platform().put_object("2", page("2", "Beta", "Brand", "tokB"));
  h.platform().add_to_edge("b1", "owned_pages", "1");
  h.platform().add_to_edge("b1", "owned_pages", "2");
  // Page 2 is also a client page with other values; page 3 stands twice on the client edge.
  h.platform().serve_raw("GET", "/b1/client_pages", 200,
                         Json({{"data", {page("2", "Beta (client)", "Brand", "tokB2"),
                                         page("3", "Gamma", "Media", "tokC"),
                                         page("3", "Gamma 2", "Media", "tokC2")}}})
                             .dump());
  h.env["BUSINESS_ID"] = "b1";

  // Pages of one make the owned read span two pages.
  h.platform().set_max_page(1);
  auto r = h.run({"--output", "plain", "ads", "page", "list", "--limit", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Owned pages keep their order; client page 2, already seen, updates that row in place with its
  // client values, and page 3, listed twice on the client edge, keeps its last values at its first
  // position.
  EXPECT_EQ(r.out, "1\tAlpha\tShop\n2\tBeta (client)\tBrand\n3\tGamma 2\tMedia\n");

  // Both reads are under way before the owned one is read to its end.
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 3u);
  expect_edge_read(reqs[0], "/b1/owned_pages", "3");
  expect_edge_read(reqs[1], "/b1/client_pages", "3");
  // The third request follows the owned edge to its second page, so only its path is pinned.
  EXPECT_EQ(reqs[2].path, "/b1/owned_pages");
}

TEST(PageList, LimitIsSentUnchanged) {
  // The limit is forwarded as typed, zero and negative included, and the row still comes back; -l
  // is the short form of --limit.
  for (std::string limit : {"50", "0", "-3"}) {
    Harness h;
    h.platform().serve_raw("GET", "/b1/owned_pages", 200,
                           Json({{"data", {page("1", "Alpha", "Shop", "t")}}}).dump());
    h.platform().serve_raw("GET", "/b1/client_pages", 200, R"({"data":[]})");
    // --business-id sits between ads and page, so it is read as an option of the ads group.
    auto r = h.run({"--output", "plain", "ads", "--business-id", "b1", "page", "list", "-l", limit});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\tAlpha\tShop\n");
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 2u);
    expect_edge_read(reqs[0], "/b1/owned_pages", limit);
    expect_edge_read(reqs[1], "/b1/client_pages", limit);
  }
}

TEST(PageList, BusinessResolution) {
  // The option wins over the environment.
  Harness h;
  h.platform().serve_raw("GET", "/b2/owned_pages", 200, R"({"data":[]})");
  h.platform().serve_raw("GET", "/b2/client_pages", 200, R"({"data":[]})");
  h.env["BUSINESS_ID"] = "b1";
  auto r = h.run({"ads", "--business-id", "b2", "page", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // An empty result still exits 0, printing nothing on stdout and a notice on stderr.
  EXPECT_EQ(r.err, "No results.\n");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].path, "/b2/owned_pages");

  // Without a business, the configured account's business is used.
  Harness h2;
  seed_business(h2);
  // With no business given, the command reads the account first and uses the id from its business
  // field for both edges.
  h2.platform().put_object("act_7", {{"id", "act_7"}, {"business", {{"id", "b1"}, {"name", "Biz"}}}});
  h2.env["AD_ACCOUNT_ID"] = "act_7";
  r = h2.run({"--output", "plain", "ads", "page", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\tAlpha\tShop\n3\tGamma\tMedia\n");
  reqs = h2.take_requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].path, "/act_7");
  EXPECT_EQ(reqs[1].path, "/b1/owned_pages");
  EXPECT_EQ(reqs[2].path, "/b1/client_pages");
}

TEST(PageList, NoBusinessAvailable) {
  struct Case {
    std::optional<std::string> business;
    std::optional<std::string> account;
    std::vector<std::string> reads;
  };
  // An empty BUSINESS_ID or AD_ACCOUNT_ID ends like an unset one, with no request; only a
  // non-empty account is looked up, and one lacking a business field still ends in the same
  // refusal.
  for (const Case& c : std::vector<Case>{{std::nullopt, std::nullopt, {}},
                                         {"", std::nullopt, {}},
                                         {"", "", {}},
                                         // an account without a business
                                         {std::nullopt, "act_7", {"/act_7"}}}) {
    Harness h;
    // Seeded in every case so the last case finds an account without a business.
    h.platform().put_object("act_7", {{"id", "act_7"}, {"name", "No business"}});
    if (c.business) h.env["BUSINESS_ID"] = *c.business;
    if (c.account) h.env["AD_ACCOUNT_ID"] = *c.account;
    auto r = h.run({"ads", "page", "list"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, NO_BUSINESS);
    std::vector<std::string> paths;
    for (auto& req : h.take_requests()) paths.push_back(req.path);
    EXPECT_EQ(paths, c.reads);
  }
}

TEST(PageList, Rejections) {
  // A failed business lookup is outside the command's guard: the host reports it.
  Harness h;
  // The next GET of /act_7 answers 400 with this error body.
  h.platform().fail_next("GET", "/act_7", 400, fake::error_body(100, "Unknown account", "Oops."));
  h.env["AD_ACCOUNT_ID"] = "act_7";
  auto r = h.run({"ads", "page", "list"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "");
  // Only a substring is checked, since the host's own wording around the platform message is not
  // pinned here.
  EXPECT_THAT(r.err, HasSubstr("API error (100): Unknown account"));
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].path, "/act_7");

  // A rejected client read discards the owned pages already read.
  Harness h2;
  seed_business(h2);
  h2.platform().fail_next("GET", "/b1/client_pages", 500,
                          fake::error_body(2, "Service temporarily unavailable", "Retry later."));
  r = h2.run({"ads", "--business-id", "b1", "page", "list"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "");
  // The owned pages read before the client failure never reach stdout.
  EXPECT_EQ(r.err, "Error: API error (2): Service temporarily unavailable\n");
}

TEST(PageGet, ReadsThePageWithoutAccountOrBusiness) {
  Harness h;
  h.platform().put_object("123456", page("123456", "Shop page", "Retail", "secret-page-token"));
  // Neither BUSINESS_ID nor AD_ACCOUNT_ID is set; get reads the page object by ID alone.
  auto r = h.run({"ads", "page", "get", "123456"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "ID      NAME       CATEGORY\n"
            "------  ---------  --------\n"
            "123456  Shop page  Retail  \n");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[0].path, "/123456");
  // Only fields is sent, with no limit.
  EXPECT_EQ(reqs[0].params, Json({{"fields", PAGE_FIELDS}}));

  r = h.run({"--output", "plain", "ads", "page", "get", "123456"});
  EXPECT_EQ(r.out, "123456\tShop page\tRetail\n");
  // Guards that no part of the token value leaks into plain output.
  EXPECT_THAT(r.out, Not(HasSubstr("secret")));

  r = h.run({"--output", "json", "ads", "page", "get", "123456"});
  auto rows = nlohmann::json::parse(r.out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["access_token"], "secret-page-token");
}

TEST(PageGet, Errors) {
  Harness h;
  h.platform().fail_next("GET", "/999", 400,
                         fake::error_body(100, "Unsupported get request.", "Not yours."));
  auto r = h.run({"ads", "page", "get", "999"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: API error (100): Unsupported get request.\n");

  // Without the positional PAGE_ID the parser refuses with status 2.
  r = h.run({"ads", "page", "get"});
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("Missing argument 'PAGE_ID'."));

  // A non-numeric limit is refused by the parser before any request.
  r = h.run({"ads", "page", "list", "--limit", "x"});
  EXPECT_EQ(r.status, 2);
}

TEST(PageHelp, TextsAsWritten) {
  Harness h;
  auto r = h.run({"ads", "page", "--help"});
  EXPECT_EQ(r.status, 0);
  // Help is matched as substrings, so surrounding usage lines may change while these blocks must
  // stay byte for byte, indentation included.
  EXPECT_THAT(r.out, HasSubstr("  Manage Tessaly Pages.\n"
                               "\n"
                               "  Examples:\n"
                               "      orvo ads page list\n"
                               "      orvo ads page get 123456\n"
                               "      orvo --output json ads page list\n"));

  r = h.run({"ads", "page", "list", "--help"});
  EXPECT_THAT(r.out, HasSubstr(
      "  List Tessaly Pages you have access to.\n"
      "\n"
      "  Shows all pages the authenticated user or system user can manage.\n"
      "  Use the page ID from this list with --page-id in creative commands.\n"
      "\n"
      "  Examples:\n"
      "      orvo ads page list\n"
      "      orvo ads page list --limit 50\n"
      "      orvo --output json ads page list\n"));
  EXPECT_THAT(r.out, HasSubstr("Maximum number of pages to return."));
  EXPECT_THAT(r.out, HasSubstr("[default: 25]"));

  r = h.run({"ads", "page", "get", "--help"});
  EXPECT_THAT(r.out, HasSubstr("Usage: orvo ads page get [OPTIONS] PAGE_ID\n"));
  EXPECT_THAT(r.out, HasSubstr("  Get details for a specific Tessaly Page.\n"
                               "\n"
                               "  Examples:\n"
                               "      orvo ads page get 123456\n"
                               "      orvo --output json ads page get 123456\n"));
}

}  // namespace
}  // namespace orvo
