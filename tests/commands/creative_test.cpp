// The creative group, creative list and creative get.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/harness.hpp"

namespace orvo {
namespace {

using fake::Json;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Harness;
using testing::Result;

const std::string CREATIVE_FIELDS =
    "name,id,effective_object_story_id,status,thumbnail_url,image_hash,object_story_spec,"
    "asset_feed_spec,title,body";
const std::string MISSING_ACCOUNT =
    "Error: No ad account configured.\n"
    "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.\n";

struct Creatives : ::testing::Test {
  Harness h;

  void SetUp() override {
    h.env["AD_ACCOUNT_ID"] = "act_1";
    h.platform().put_object("act_1", {{"name", "Main"}});
  }

  Result run(std::vector<std::string> args, const std::string& format = "") {
    args.insert(args.begin(), {"ads", "creative"});
    if (!format.empty()) args.insert(args.begin(), {"--output", format});
    return h.run(args);
  }
};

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

  auto r = run({"list", "-l", "2"}, "plain");
  EXPECT_EQ(r.status, 0) << r.err;
  auto ids = h.platform().edge_ids("act_1", "adcreatives");
  EXPECT_EQ(r.out, "A\t" + ids[0] + "\tACTIVE\tT\tBuy\n" +
                   "Bee\t" + ids[1] + "\tPAUSED\t\t\n" +
                   "C\t" + ids[2] + "\tACTIVE\t\t\n");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 2u);  // a page of two, then the rest
  expect_read(reqs[0], "/act_1/adcreatives", {{"limit", "2"}});
}

TEST_F(Creatives, ListSendsTheLimitUnchanged) {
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
  EXPECT_EQ(r.err, "No results.\n");
}

TEST_F(Creatives, ListWithoutAccountReportsBeforeAnyRequest) {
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
  EXPECT_EQ(Json::parse(r.out),
            Json::parse(R"([{"name":"Summer","id":"55","status":"ACTIVE",
                             "object_story_spec":{"page_id":"9"}}])"));
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  expect_read(reqs[0], "/55", Json::object());

  auto table = run({"get", "55"});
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
  EXPECT_EQ(r.err, "Error: API error (100): Object does not exist\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(Creatives, GetWithoutIdIsAUsageError) {
  auto r = run({"get"});
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("CREATIVE_ID"));
  EXPECT_TRUE(h.take_requests().empty());
}


// --- answers that differ between two identical requests ----------------------------------
// The fake platform answers a route the same way every time; these cases need a later request
// of the same route to fail, so a scripted server answers them in order.

class ScriptedPlatform {
 public:
  ScriptedPlatform() {
    auto answer = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back(req.method + " " + req.path);
      if (next_ >= script_.size()) {
        res.status = 599;
        return;
      }
      res.status = script_[next_].first;
      res.set_content(script_[next_].second, "application/json");
      ++next_;
    };
    server_.Get(".*", answer);
    server_.Post(".*", answer);
    server_.Delete(".*", answer);
    server_.set_keep_alive_timeout(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~ScriptedPlatform() {
    server_.stop();
    thread_.join();
  }

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1"; }
  void then(int status, const Json& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.emplace_back(status, body.dump());
  }
  std::vector<std::string> seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::pair<int, std::string>> script_;
  std::size_t next_ = 0;
  std::vector<std::string> seen_;
};

TEST_F(Creatives, ListRejectedOnALaterPageRendersNothing) {
  ScriptedPlatform scripted;
  h.env["ORVO_API_URL"] = scripted.base_url();
  scripted.then(200, {{"data", {{{"name", "A"}, {"id", "1"}}}},
                      {"paging", {{"cursors", {{"after", "c1"}}},
                                  {"next", scripted.base_url() + "/act_1/adcreatives?after=c1"}}}});
  scripted.then(400, fake::error_body(100, "Cursor expired", "Try again later"));

  auto r = run({"list", "-l", "1"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Cursor expired\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(scripted.seen(), (std::vector<std::string>{"GET /v1/act_1/adcreatives",
                                                       "GET /v1/act_1/adcreatives"}));
}

TEST_F(Creatives, UpdateWhoseReadBackFailsShowsWhatWasSent) {
  ScriptedPlatform scripted;
  h.env["ORVO_API_URL"] = scripted.base_url();
  scripted.then(200, {{"name", "Old"}, {"id", "55"},
                      {"object_story_spec", {{"page_id", "9"}, {"link_data", {{"link", "L"}}}}}});
  scripted.then(200, {{"success", true}});
  scripted.then(500, fake::error_body(2, "Service temporarily unavailable"));

  auto r = run({"update", "55", "--name", "New", "--status", "PAUSED", "--title", "T"}, "json");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Updated creative '55'.\n");
  EXPECT_EQ(Json::parse(r.out).dump(),
            Json::parse(R"([{"name":"New","status":"PAUSED",
                             "object_story_spec":{"page_id":"9",
                                                  "link_data":{"link":"L","name":"T"}}}])")
                .dump());
  EXPECT_EQ(scripted.seen(),
            (std::vector<std::string>{"GET /v1/55", "POST /v1/55", "GET /v1/55"}));

  // The table shows the sent mapping under the usual columns.
  ScriptedPlatform again;
  h.env["ORVO_API_URL"] = again.base_url();
  again.then(200, {{"name", "Old"}, {"id", "55"}});
  again.then(200, {{"success", true}});
  again.then(500, fake::error_body(2, "Service temporarily unavailable"));
  auto table = run({"update", "55", "--name", "New"});
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.out,
            "NAME  ID  STATUS  TITLE  BODY\n"
            "----  --  ------  -----  ----\n"
            "New                          \n");
}

}  // namespace
}  // namespace orvo
