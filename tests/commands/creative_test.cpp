// The creative group, creative list and creative get.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.hpp"

namespace orvo {
namespace {

using fake::Json;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Harness;
using testing::Result;

// The exact field list sent by list, get and the update read-back; expect_read compares it as one
// string, so order matters.
const std::string CREATIVE_FIELDS =
    "name,id,effective_object_story_id,status,thumbnail_url,image_hash,object_story_spec,"
    "asset_feed_spec,title,body";
// Status-2 message for an empty or unset AD_ACCOUNT_ID, printed before any request.
const std::string MISSING_ACCOUNT =
    "Error: No ad account configured.\n"
    "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.\n";

struct Creatives : ::testing::Test {
  Harness h;

  // Each test starts with account act_1 configured and stored on the fake platform; a test that
  // needs no account erases the variable itself.
  void SetUp() override {
    h.env["AD_ACCOUNT_ID"] = "act_1";
    h.platform().put_object("act_1", {{"name", "Main"}});
  }

  // Prefixes "ads creative"; the optional --output goes in front of "ads" because it is inserted
  // second.
  Result run(std::vector<std::string> args, const std::string& format = "") {
    args.insert(args.begin(), {"ads", "creative"});
    if (!format.empty()) args.insert(args.begin(), {"--output", format});
    return h.run(args);
  }
};

// Checks one read request: the fields parameter separately, then every other parameter against
// rest, compared as dumped text, so an extra parameter or a different key order fails.
void expect_read(const fake::LoggedRequest& req, const std::string& path, const Json& rest) {
  EXPECT_EQ(req.method, "GET");
  EXPECT_EQ(req.path, path);
  Json params = req.params;
  EXPECT_EQ(params.value("fields", ""), CREATIVE_FIELDS);
  params.erase("fields");
  EXPECT_EQ(params.dump(), rest.dump());
}

// --- group ----------------------------------------------------------------------------------

TEST_F(Creatives, GroupHelpListsCommandsAndKeepsExamplesAsWritten) {
  // Help must work without an account and, as the last check shows, without any request.
  h.env.erase("AD_ACCOUNT_ID");
  auto r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("Manage ad creatives."));
  EXPECT_THAT(r.out, HasSubstr(
      "Examples:\n"
      "      orvo ads creative list\n"
      "      orvo ads creative get CREATIVE_ID\n"
      "      orvo ads creative create --name \"My Creative\" --image ./banner.jpg \\\n"
      "        --page-id PAGE_ID --body \"Check this out!\" --link-url "));
  ASSERT_NE(r.out.find("Commands:"), std::string::npos);
  // Checks are limited to the text after "Commands:", so the example lines above cannot satisfy
  // them; each entry is two-space indented with its name padded to the longest ("update").
  const std::string commands = r.out.substr(r.out.find("Commands:"));
  for (const char* line : {"list    List ad creatives in the ad account.",
                           "get     Get details for a specific ad creative.",
                           "update  Update an existing ad creative.",
                           "delete  Delete an ad creative."}) {
    EXPECT_THAT(commands, HasSubstr(std::string("\n  ") + line + "\n"));
  }
  EXPECT_THAT(commands, HasSubstr("\n  create  "));
  EXPECT_TRUE(h.take_requests().empty());
}

TEST_F(Creatives, CommandHelpsKeepTheirBlocks) {
  auto update = run({"update", "--help"});
  EXPECT_EQ(update.status, 0);
  EXPECT_THAT(update.out, HasSubstr(
      "  Only the fields you specify will be updated. Note that Orvo's API\n"
      "  has restrictions on which fields can be updated after creation \u2014\n"
      "  some changes may require creating a new creative instead.\n"));
  EXPECT_THAT(update.out, HasSubstr(
      "      orvo ads creative update 123456 --body \"Updated copy\" --title \"New Title\"\n"));
  // The update help shows no default values, while list shows "[default: 10]" for its limit.
  EXPECT_THAT(update.out, Not(HasSubstr("[default")));

  auto list = run({"list", "--help"});
  EXPECT_THAT(list.out, HasSubstr("Maximum number of creatives to return."));
  EXPECT_THAT(list.out, HasSubstr("[default: 10]"));

  auto del = run({"delete", "--help"});
  EXPECT_THAT(del.out, HasSubstr(
      "  You will be prompted to confirm unless --force is used.\n"
      "  Creatives that are in use by active ads cannot be deleted.\n"));
}

// --- list -----------------------------------------------------------------------------------

TEST_F(Creatives, ListReadsEveryPageAndRendersTheColumns) {
  h.platform().add_child("act_1", "adcreatives",
                         {{"body", "Buy"}, {"name", "A"}, {"status", "ACTIVE"}, {"title", "T"}});
  h.platform().add_child("act_1", "adcreatives", {{"name", "Bee"}, {"status", "PAUSED"}});
  h.platform().add_child("act_1", "adcreatives", {{"name", "C"}, {"status", "ACTIVE"}});
  // With at most two items per page, three creatives take two requests; only the first carries the
  // limit, since the second follows the page cursor.
  h.platform().set_max_page(2);

  auto r = run({"list", "-l", "5"}, "plain");
  EXPECT_EQ(r.status, 0) << r.err;
  auto ids = h.platform().edge_ids("act_1", "adcreatives");
  // Plain output is one tab-separated line per creative (name, id, status, title, body), with
  // missing fields left empty; ids come from the platform because it assigns them.
  EXPECT_EQ(r.out, "A\t" + ids[0] + "\tACTIVE\tT\tBuy\n" +
                   "Bee\t" + ids[1] + "\tPAUSED\t\t\n" +
                   "C\t" + ids[2] + "\tACTIVE\t\t\n");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 2u);  // a page of two, then the rest
  expect_read(reqs[0], "/act_1/adcreatives", {{"limit", "5"}});
}

TEST_F(Creatives, ListSendsTheLimitUnchanged) {
  // The limit is sent as written, with no range check: the default "10", "0" and "-5" all pass
  // through.
  for (auto [args, limit] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"list"}, "10"}, {{"list", "--limit", "0"}, "0"}, {{"list", "-l", "-5"}, "-5"}}) {
    SCOPED_TRACE(limit);
    run(args);  // whether the platform accepts the value is its own business
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    expect_read(reqs[0], "/act_1/adcreatives", {{"limit", limit}});
  }
}

TEST_F(Creatives, ListEmptyInJsonPrintsNothingOnStdout) {
  auto r = run({"list"}, "json");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  // An empty list in JSON still leaves stdout empty; the note goes to stderr.
  EXPECT_EQ(r.err, "No results.\n");
}

TEST_F(Creatives, ListWithoutAccountReportsBeforeAnyRequest) {
  // An empty value and an unset variable are both treated as no account.
  for (const char* account : std::vector<const char*>{"", nullptr}) {
    if (account) h.env["AD_ACCOUNT_ID"] = account;
    else h.env.erase("AD_ACCOUNT_ID");
    auto r = run({"list"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, MISSING_ACCOUNT);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(h.take_requests().empty());
  }
}

// --- get ------------------------------------------------------------------------------------

TEST_F(Creatives, GetNeedsNoAccountAndShowsEveryFieldInJson) {
  h.env.erase("AD_ACCOUNT_ID");
  h.platform().put_object("55", {{"name", "Summer"},
                                 {"status", "ACTIVE"},
                                 {"object_story_spec", {{"page_id", "9"}}}});
  auto r = run({"get", "55"}, "json");
  EXPECT_EQ(r.status, 0) << r.err;
  // JSON output is a list of one object that holds every field returned, including nested ones and
  // the id the platform adds.
  EXPECT_EQ(Json::parse(r.out),
            Json::parse(R"([{"name":"Summer","id":"55","status":"ACTIVE",
                             "object_story_spec":{"page_id":"9"}}])"));
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  expect_read(reqs[0], "/55", Json::object());

  auto table = run({"get", "55"});
  // Table columns are as wide as the longer of header and value ("Summer" makes NAME six wide);
  // missing title and body are padded with blanks, so the row ends in spaces.
  EXPECT_EQ(table.out,
            "NAME    ID  STATUS  TITLE  BODY\n"
            "------  --  ------  -----  ----\n"
            "Summer  55  ACTIVE             \n");
}

TEST_F(Creatives, GetRejectedUsesTheShortReport) {
  h.platform().fail_next("GET", "/404", 400,
                         fake::error_body(100, "Object does not exist", "Check the id"));
  auto r = run({"get", "404"});
  EXPECT_EQ(r.status, 4);
  // The hint "Check the id" is left out; only the code and message appear, with status 4.
  EXPECT_EQ(r.err, "Error: API error (100): Object does not exist\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(Creatives, GetWithoutIdIsAUsageError) {
  auto r = run({"get"});
  EXPECT_EQ(r.status, 2);
  // A missing positional is a usage error naming CREATIVE_ID, caught before any request.
  EXPECT_THAT(r.err, HasSubstr("CREATIVE_ID"));
  EXPECT_TRUE(h.take_requests().empty());
}



// --- a later request of the same route fails ----------------------------------------------

TEST_F(Creatives, ListRejectedOnALaterPageRendersNothing) {
  h.platform().add_child("act_1", "adcreatives", {{"name", "A"}});
  h.platform().add_child("act_1", "adcreatives", {{"name", "B"}});
  // The trailing 1 lets the first matching request through and fails the next, as the two-request
  // count below shows.
  h.platform().fail_next("GET", "/act_1/adcreatives", 400,
                         fake::error_body(100, "Cursor expired", "Try again later"), 1);
  // One item per page forces a second request for the second creative.
  h.platform().set_max_page(1);

  auto r = run({"list", "-l", "5"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Cursor expired\n");
  // Nothing is printed when a later page fails, not even the rows from the first page.
  EXPECT_EQ(r.out, "");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 2u);  // the first page was served, the second refused
  expect_read(reqs[0], "/act_1/adcreatives", {{"limit", "5"}});
  EXPECT_EQ(reqs[1].path, "/act_1/adcreatives");
}

// When the read-back after a successful update fails, the command still exits 0 and shows the
// parameters it sent, including the rebuilt story spec, where --title became link_data's name.
TEST_F(Creatives, UpdateWhoseReadBackFailsShowsWhatWasSent) {
  const Json unavailable = fake::error_body(2, "Service temporarily unavailable");
  auto routes = [&] {
    std::vector<std::string> out;
    for (const auto& req : h.take_requests()) out.push_back(req.method + " " + req.path);
    return out;
  };
  h.platform().put_object(
      "55", {{"name", "Old"},
             {"object_story_spec", {{"page_id", "9"}, {"link_data", {{"link", "L"}}}}}});
  h.platform().fail_next("GET", "/55", 500, unavailable, 1);  // the read before the change passes

  auto r = run({"update", "55", "--name", "New", "--status", "PAUSED", "--title", "T"}, "json");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Updated creative '55'.\n");
  EXPECT_EQ(Json::parse(r.out).dump(),
            Json::parse(R"([{"name":"New","status":"PAUSED",
                             "object_story_spec":{"page_id":"9",
                                                  "link_data":{"link":"L","name":"T"}}}])")
                .dump());
  EXPECT_EQ(routes(), (std::vector<std::string>{"GET /55", "POST /55", "GET /55"}));

  // The table shows the sent mapping under the usual columns.
  h.platform().put_object("55", {{"name", "Old"}});
  h.platform().fail_next("GET", "/55", 500, unavailable, 1);
  auto table = run({"update", "55", "--name", "New"});
  EXPECT_EQ(table.status, 0);
  // Without a read-back, the table fills only the columns the sent mapping has: here just the
  // name, with id and status blank.
  EXPECT_EQ(table.out,
            "NAME  ID  STATUS  TITLE  BODY\n"
            "----  --  ------  -----  ----\n"
            "New                          \n");
  EXPECT_EQ(routes(), (std::vector<std::string>{"GET /55", "POST /55", "GET /55"}));
}

}  // namespace
}  // namespace orvo
