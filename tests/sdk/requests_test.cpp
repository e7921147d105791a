// Reads, writes, paging and request encoding, against the fake platform over real HTTP.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fake_platform/fake_platform.hpp"
#include "sdk/sdk.hpp"

namespace orvo::sdk {
namespace {

class SdkRequests : public ::testing::Test {
 protected:
  fake::FakePlatform platform{"secret-token-123"};
  Api api{ApiConfig{platform.base_url(), platform.access_token()}};

  void SetUp() override {
    platform.put_object("act_1", {{"name", "Main account"}, {"currency", "EUR"}});
    platform.put_object("c1", {{"name", "Spring"}, {"status", "ACTIVE"}, {"objective", "SALES"}});
  }
};

// The record keeps the requested order, drops "missing" because the object has no such field, and
// appends "id" last even though it was not asked for; the fields parameter still lists all three
// names as given.
TEST_F(SdkRequests, ReadsRequestedFieldsInOrderWithId) {
  Json record = Campaign("c1", api).api_get({"status", "missing", "name"});
  EXPECT_EQ(record.dump(), R"({"status":"ACTIVE","name":"Spring","id":"c1"})");
  auto log = platform.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].path, "/c1");
  EXPECT_EQ(log[0].params.dump(), R"({"fields":"status,missing,name"})");
  // rfind with position 0 is a starts-with check, so the user-agent must begin with "orvo/".
  EXPECT_EQ(log[0].headers["user-agent"].rfind("orvo/", 0), 0u);
}

// Seven children with a page cap of 3 come back as pages of 3, 3 and 1 even though the limit asks
// for 10, so following every page takes exactly three requests.
TEST_F(SdkRequests, EdgeReadFollowsEveryPageOverOneConnection) {
  for (int i = 0; i < 7; ++i)
    platform.add_child("act_1", "campaigns", {{"name", "c" + std::to_string(i)}});
  platform.set_max_page(3);
  // Building the cursor must not touch the network; the log is checked right after to prove the
  // first request waits for iteration.
  Cursor cursor = Vaultra("act_1", api).get_campaigns({"name"}, {{"limit", 10}});
  EXPECT_TRUE(platform.requests().empty()) << "a cursor fetches nothing before it is read";

  std::vector<std::string> names;
  for (const Json& record : cursor) names.push_back(record["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"c0", "c1", "c2", "c3", "c4", "c5", "c6"}));

  auto log = platform.requests();
  // Three requests, each repeating the original limit and fields, all on the connection of the
  // first, so paging reuses one kept-alive connection rather than opening one per page.
  ASSERT_EQ(log.size(), 3u);
  for (const auto& request : log) {
    EXPECT_EQ(request.params["limit"], "10");
    EXPECT_EQ(request.params["fields"], "name");
    EXPECT_EQ(request.connection, log[0].connection);
  }
  EXPECT_EQ(platform.connections(), 1u);
}

// With a limit of 4 and a page cap of 2, page 1 holds two records: begin() fetches page 1, the
// first increment stays inside it, and the second increment needs page 2.
TEST_F(SdkRequests, ErrorOnALaterPageSurfacesFromIteration) {
  for (int i = 0; i < 4; ++i) platform.add_child("act_1", "campaigns", {{"name", "x"}});
  platform.set_max_page(2);
  Cursor cursor = Vaultra("act_1", api).get_campaigns({"name"}, {{"limit", 4}});
  auto it = cursor.begin();
  ++it;  // the second record of page 1: no request yet
  EXPECT_EQ(platform.requests().size(), 1u);
  // The failure is armed only after page 1 is read, so it hits exactly the page 2 request and must
  // reach the caller through operator++.
  platform.fail_next("GET", "/act_1/campaigns", 500,
                     fake::error_body(2, "Service temporarily unavailable"));
  try {
    ++it;
    FAIL() << "page 2 failed, yet iteration went on";
  } catch (const TessalyRequestError& e) {
    EXPECT_EQ(e.api_error_code(), "2");
    EXPECT_EQ(e.api_error_message(), "Service temporarily unavailable");
  }
}

TEST_F(SdkRequests, FollowsOnlyLinksUnderTheApiOfTheSameHost) {
  const std::string port = platform.base_url().substr(17, platform.base_url().rfind('/') - 17);
  const std::vector<std::string> foreign = {
      "http://other.example/v1/act_1/campaigns?after=c1",
      "http://127.0.0.1:1/v1/act_1/campaigns?after=c1",
      "http://localhost:" + port + "/v1/act_1/campaigns?after=c1",
      "file:///etc/passwd",
      // Our host, but out of the API's path once a server normalises it.
      "http://127.0.0.1:" + port + "/v1/../../admin?after=c1",
      "http://127.0.0.1:" + port + "/v1/%2e%2E/admin?after=c1",
      "http://127.0.0.1:" + port + "/v1/./act_1/campaigns?after=c1",
      "http://127.0.0.1:" + port + "/v10/act_1/campaigns?after=c1",
      "http://127.0.0.1:" + port + "/v1%2fact_1/campaigns?after=c1",
      "http://127.0.0.1:" + port + "/admin?after=c1",
      "http://127.0.0.1:" + port + "/v1?after=c1",
  };
  // The edge holds c0 and c1; the canned first page stands in for the page that would hold c0, and
  // the second request is answered from the edge.
  platform.put_object("c0", {{"name", "first"}});
  platform.add_to_edge("act_1", "campaigns", "c0");
  platform.add_to_edge("act_1", "campaigns", "c1");
  for (const auto& next : foreign) {
    SCOPED_TRACE(next);
    platform.clear_log();
    // Each pass cans one first page whose next link is one of the foreign or out-of-path URLs,
    // with an "after" cursor as a fallback.
    platform.fail_next_raw("GET", "/act_1/campaigns", 200,
                           Json{{"data", {{{"name", "first"}}}},
                                {"paging", {{"cursors", {{"after", "c1"}}}, {"next", next}}}}
                               .dump(),
                           "application/json");
    Cursor cursor = Vaultra("act_1", api).get_campaigns({"name"}, {{"limit", 2}});
    std::vector<Json> records = cursor.all();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["name"], "Spring");

    auto log = platform.requests();
    ASSERT_EQ(log.size(), 2u);
    // The link is never used: the second request goes to the edge's own path and carries the
    // original fields and limit plus the cursor from the first page.
    EXPECT_EQ(log[1].path, "/act_1/campaigns");
    EXPECT_EQ(log[1].params.dump(), R"({"fields":"name","limit":"2","after":"c1"})");
  }
}

// Both pages are errors rather than a silent stop after one page or an endless loop.
TEST_F(SdkRequests, PagingThatCannotGoOnIsAnErrorNotATruncationOrALoop) {
  const Json pages[] = {
      // Another host and no cursor to ask our own host with.
      {{"data", {{{"name", "a"}}}}, {"paging", {{"next", "https://other.example/v1/x"}}}},
      // A link that always names the same page.
      {{"data", {{{"name", "a"}}}},
       {"paging", {{"next", platform.base_url() + "/act_1/campaigns?after=c1"}}}},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.dump());
    // serve_raw answers every request to the path with the same body, so a followed self-link
    // would return the same page forever.
    platform.serve_raw("GET", "/act_1/campaigns", 200, page.dump());
    Cursor cursor = Vaultra("act_1", api).get_campaigns({"name"});
    EXPECT_THROW(cursor.all(), TessalyRequestError);
  }
}

TEST_F(SdkRequests, PagingThatComesBackToAPageAlreadyReadIsAnError) {
  const std::string link = platform.base_url() + "/act_1/campaigns?limit=1&after=";
  const std::string foreign = "https://other.example/v1/act_1/campaigns";
  // Builds a one-record page whose paging names `next` and, when `after` is non-empty, an "after"
  // cursor.
  auto page = [](const std::string& next, const std::string& after) {
    Json paging = {{"next", next}};
    if (!after.empty()) paging["cursors"] = {{"after", after}};
    return Json{{"data", {{{"name", "x"}}}}, {"paging", paging}}.dump();
  };
  // The first cycle follows same-host links B, A, then B again; the second has only foreign links,
  // so the cursors B, A, B are used instead. Either way the third page points back to a page
  // already read.
  const std::vector<std::string> cycles[] = {
      {page(link + "B", ""), page(link + "A", ""), page(link + "B", "")},  // links A, B, A
      {page(foreign, "B"), page(foreign, "A"), page(foreign, "B")},     // cursors B, A, B
  };
  for (const auto& pages : cycles) {
    SCOPED_TRACE(pages[0]);
    platform.clear_log();
    for (const auto& body : pages)
      platform.fail_next_raw("GET", "/act_1/campaigns", 200, body, "application/json");
    Cursor cursor = Vaultra("act_1", api).get_campaigns({"name"});
    try {
      cursor.all();
      ADD_FAILURE() << "the cycle went on";
    } catch (const TessalyRequestError& e) {
      EXPECT_NE(e.api_error_message().find("already followed"), std::string::npos);
    }
    // Three requests prove the repeat is caught before a fourth request is sent.
    EXPECT_EQ(platform.requests().size(), 3u);
    // Drops any canned answers left over so they cannot leak into the next pass.
    platform.clear_canned();
  }
}

TEST_F(SdkRequests, ForeignLinkWithoutCursorOnALaterPageIsAnError) {
  for (int i = 0; i < 3; ++i) platform.add_child("act_1", "campaigns", {{"name", "c"}});
  // The trailing argument lets one request through first: the real page 1 is served, and this
  // canned page answers page 2 with a foreign link and no cursor.
  platform.fail_next("GET", "/act_1/campaigns", 200,
                     {{"data", {{{"name", "two"}}}},
                      {"paging", {{"next", "https://other.example/v1/act_1/campaigns"}}}},
                     1);
  platform.set_max_page(1);
  Cursor cursor = Vaultra("act_1", api).get_campaigns({"name"}, {{"limit", 3}});
  EXPECT_THROW(cursor.all(), TessalyRequestError);
  auto log = platform.requests();
  EXPECT_EQ(log.size(), 2u);
  // Without a cursor, the SDK must fail rather than send an empty "after", which would restart
  // from the first page.
  for (const auto& request : log)
    EXPECT_FALSE(request.params.contains("after") && request.params["after"] == "")
        << request.target;
}

// Once a page holds every record the limit still wants, the paging it names is never followed,
// so what would be an error to follow is none.
TEST_F(SdkRequests, PagingPastTheLimitIsNeverFollowed) {
  const std::string link = platform.base_url() + "/act_1/campaigns?after=A";
  auto page = [](int records, const std::string& next) {
    Json data = Json::array();
    for (int i = 0; i < records; ++i) data.push_back({{"name", "r" + std::to_string(i)}});
    return Json{{"data", data}, {"paging", {{"next", next}}}}.dump();
  };
  // The foreign-link page holds two records and no cursor; the cycle is a one-record page followed
  // by a two-record page, and both name the same link.
  const std::vector<std::string> elsewhere = {page(2, "https://other.example/v1/x")};
  const std::vector<std::string> cycle = {page(1, link), page(2, link)};
  struct Case {
    const char* name;
    const std::vector<std::string>& pages;
    int limit;
    std::size_t records;  // 0: the read fails
  };
  // Limit 2 is met by the two records on the foreign page, and limit 3 by 1 + 2 records from the
  // cycle, so neither dead end is followed. One more wanted record forces the follow and an error.
  const Case cases[] = {
      {"elsewhere without a cursor", elsewhere, 2, 2},
      {"elsewhere, a record more wanted", elsewhere, 3, 0},
      {"a link already followed", cycle, 3, 3},
      {"a cycle, a record more wanted", cycle, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform.clear_log();
    for (const auto& body : c.pages)
      platform.fail_next_raw("GET", "/act_1/campaigns", 200, body, "application/json");
    Cursor cursor = Vaultra("act_1", api).get_campaigns({"name"}, {{"limit", c.limit}});
    if (c.records) {
      EXPECT_EQ(cursor.all().size(), c.records);
    } else {
      EXPECT_THROW(cursor.all(), TessalyRequestError);
    }
    // In every case, the number of requests equals the number of canned pages: nothing is fetched
    // past the last page, even when the read fails.
    EXPECT_EQ(platform.requests().size(), c.pages.size());
    platform.clear_canned();
  }
}

TEST_F(SdkRequests, TokenTravelsOnlyInTheAuthorizationHeader) {
  // A paging link that carries the token (as some platforms add) loses it before it is sent.
  platform.add_to_edge("act_1", "campaigns", "c1");
  // The first page is empty but links onward with the token in its query. The SDK must strip it,
  // and its following request must still return c1 from the edge.
  platform.fail_next_raw(
      "GET", "/act_1/campaigns", 200,
      Json{{"data", Json::array()},
           {"paging",
            {{"next", platform.base_url() + "/act_1/campaigns?access_token=" +
                          platform.access_token() + "&limit=5&after=c0"}}}}
          .dump(),
      "application/json");
  EXPECT_EQ(Vaultra("act_1", api).get_campaigns({}).all().size(), 1u);
  Campaign("c1", api).api_update({{"name", "x"}});
  Campaign("c1", api).api_get({"name"});

  auto log = platform.requests();
  // Two pages, one update and one read; none of the four may carry the token in the target or
  // parameters, and each must carry it as a bearer header.
  ASSERT_EQ(log.size(), 4u);
  for (const auto& request : log) {
    EXPECT_EQ(request.target.find(platform.access_token()), std::string::npos) << request.target;
    EXPECT_FALSE(request.params.contains("access_token"));
    EXPECT_EQ(request.headers.at("authorization"), "Bearer " + platform.access_token());
  }
}

// An echoed token is masked in everything the platform answers, before any excerpt is cut
// from it: a cut through the token would otherwise print its first part.
TEST_F(SdkRequests, EchoedTokenIsMaskedInAnswers) {
  const std::string token = platform.access_token();
  // The token starts at offset 195 of the error body, so an excerpt cut near there would show a
  // prefix of it; searching for the first five characters catches such a partial leak.
  platform.fail_next_raw("GET", "/c1", 500, std::string(195, 'x') + token + " tail");
  try {
    Campaign("c1", api).api_get({"name"});
    FAIL();
  } catch (const TessalyRequestError& e) {
    EXPECT_EQ(e.api_error_message().find(token.substr(0, 5)), std::string::npos)
        << e.api_error_message();
    // The raw body keeps the surrounding text and shows the mask in place of the token.
    EXPECT_NE(e.raw_body().find("x***"), std::string::npos);
  }
  platform.put_object("c2", {{"name", "set by " + token + " and " + token}});
  // Every occurrence in a string value is masked, not just the first.
  EXPECT_EQ(Campaign("c2", api).api_get({"name"})["name"], "set by *** and ***");

  // Whatever form the answer writes it in: every decoded string is masked, and so is its
  // percent-decoded text.
  platform.serve_raw("GET", "/c3", 200,
                     R"({"id":"c3","name":"by secret\u002dtoken-123",)"
                     R"("link":"x?t=%73ecret-token%2D123&u=\u0025\u0037\u0033ecret-token-123"})");
  // The served body writes the fixture's token with JSON escapes and percent-encoding, so it must
  // change if the fixture token changes.
  EXPECT_EQ(Campaign("c3", api).api_get({"name"}).dump(),
            R"({"id":"c3","name":"by ***","link":"x?t=***&u=***"})");
  platform.fail_next_raw("GET", "/c1", 400,
                         R"({"error":{"code":190,"message":"Bad secret\u002Dtoken\u002d123"}})");
  try {
    Campaign("c1", api).api_get({"name"});
    FAIL();
  } catch (const TessalyRequestError& e) {
    EXPECT_EQ(e.api_error_message(), "Bad ***");
  }
}

// A token too short to be a secret is never masked: doing so would rewrite ids.
TEST(SdkShortToken, RewritesNothing) {
  // A one-character token occurs inside both the id and the name, which must come back unchanged.
  fake::FakePlatform platform{"1"};
  Api api{ApiConfig{platform.base_url(), platform.access_token()}};
  platform.put_object("120001", {{"name", "1 of 1"}});
  EXPECT_EQ(Campaign("120001", api).api_get({"name"}).dump(),
            R"({"name":"1 of 1","id":"120001"})");
}

TEST_F(SdkRequests, HostileIdentifiersStayOneSegment) {
  // Each identifier contains a slash, query or fragment mark, dots or percent-escapes; all must
  // travel as one encoded path segment and come back as the logged path unchanged.
  for (std::string id : {"12/34", "a?b", "x#y", "...", "%2e%2e", ".x"}) {
    SCOPED_TRACE(id);
    platform.clear_log();
    platform.put_object(id, {{"name", "odd"}});
    EXPECT_EQ(Node(id, api).api_get({"name"})["id"], id);
    EXPECT_EQ(Node(id, api).edge("ads", {}).all().size(), 0u);
    auto log = platform.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].path, "/" + id);
    EXPECT_EQ(log[1].path, "/" + id + "/ads");
  }
}

TEST_F(SdkRequests, EncodesParametersOnTheWire) {
  // On the wire, integers, doubles and booleans become text, 100.0 loses its fraction, a null
  // value is left out, and objects and arrays become compact JSON text in member order.
  Params params = {{"text", "a & b = c?/ é"},
                   {"count", 42},
                   {"negative", -7},
                   {"ratio", 1.5},
                   {"whole", 100.0},
                   {"flag", true},
                   {"off", false},
                   {"absent", nullptr},
                   {"spec", {{"b", 1}, {"a", {1, 2}}}},
                   {"list", {"x", "y"}}};
  const std::string expected =
      R"({"text":"a & b = c?/ é","count":"42","negative":"-7","ratio":"1.5","whole":"100",)"
      R"("flag":"true","off":"false","spec":"{\"b\":1,\"a\":[1,2]}","list":"[\"x\",\"y\"]"})";
  Vaultra account("act_1", api);
  // All three request kinds must encode the same parameters identically, whether sent as a form
  // body or as a query.
  account.create_campaign(params);              // form body
  account.get_campaigns({}, params).all();      // query
  account.delete_on("campaigns", params);       // query
  auto log = platform.requests();
  ASSERT_EQ(log.size(), 3u);
  for (const auto& request : log) EXPECT_EQ(request.params.dump(), expected) << request.method;
}

TEST_F(SdkRequests, CreatesUpdatesAndDeletes) {
  Vaultra account("act_1", api);
  Json created = account.create_campaign({{"name", "New"}, {"status", "PAUSED"}});
  std::string id = created["id"];
  EXPECT_EQ(platform.edge_ids("act_1", "campaigns"), std::vector<std::string>{id});
  EXPECT_EQ(platform.object(id)->value("name", ""), "New");

  Campaign campaign(id, api);
  // An empty update still sends a POST with no parameters, as log entry 1 shows below.
  EXPECT_EQ(campaign.api_update(Json::object())["success"], true);  // an empty POST
  EXPECT_EQ(campaign.api_update({{"name", "Renamed"}})["success"], true);
  EXPECT_EQ(campaign.api_get({"name", "status"}).dump(),
            R"({"name":"Renamed","status":"PAUSED","id":")" + id + R"("})");
  EXPECT_EQ(campaign.api_delete()["success"], true);
  EXPECT_FALSE(platform.object(id));

  AdsPixel pixel("px", api);
  platform.put_object("px", Json::object());
  pixel.delete_shared_accounts({{"account_id", "99"}, {"business", "b1"}});
  auto log = platform.requests();
  // The six requests are: create, empty update, rename, read, delete, and the shared-accounts
  // delete. The failing read after deletion happens after this snapshot.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0].method + " " + log[0].path, "POST /act_1/campaigns");
  EXPECT_EQ(log[1].method + " " + log[1].path + " " + log[1].params.dump(), "POST /" + id + " {}");
  EXPECT_EQ(log[4].method + " " + log[4].path, "DELETE /" + id);
  // A DELETE carries its parameters in the query, in the order given.
  EXPECT_EQ(log[5].method + " " + log[5].target,
            "DELETE /v1/px/shared_accounts?account_id=99&business=b1");
  // Reading a deleted object is a request error with the platform's code.
  try {
    // The fake answers a read of the removed object with platform code 100 and HTTP status 400,
    // which the SDK raises as a request error.
    campaign.api_get({"name"});
    FAIL();
  } catch (const TessalyRequestError& e) {
    EXPECT_EQ(e.api_error_code(), "100");
    EXPECT_EQ(e.http_status(), 400);
  }
}

TEST_F(SdkRequests, UnconfirmedChangeIsNotASuccess) {
  // Each write is answered 200 with success false, which must raise an error rather than be
  // reported as done.
  platform.serve_raw("POST", "/c1", 200, R"({"success":false})");
  platform.serve_raw("DELETE", "/c1", 200, R"({"success":false})");
  platform.serve_raw("POST", "/cat/products", 200, R"({"success":false})");
  EXPECT_THROW(Campaign("c1", api).api_update({{"name", "x"}}), TessalyRequestError);
  EXPECT_THROW(Campaign("c1", api).api_delete(), TessalyRequestError);
  EXPECT_THROW(ProductCatalog("cat", api).create_product({{"name", "x"}}), TessalyRequestError);
}

TEST_F(SdkRequests, LargeFormBodiesArrive) {
  // A 40000-character field checks that a large form body arrives whole.
  std::string spec(40000, 'x');
  std::string id = Vaultra("act_1", api).create_ad_creative({{"asset_feed_spec", spec}})["id"];
  EXPECT_EQ(platform.object(id)->value("asset_feed_spec", ""), spec);
}

TEST_F(SdkRequests, GenericCallReturnsTheBodyUntouched) {
  // The body keeps its odd spacing and trailing newline, so any reformatting would fail the exact
  // comparison.
  const std::string raw = "{ \"data\" : [ {\"spend\": \"1.50\"} ] }\n";
  platform.serve_raw("GET", "/act_1/insights", 200, raw);
  Response response = api.call("GET", {"act_1", "insights"},
                               {{"level", "ad"}, {"limit", 50}, {"time_range", {{"since", "2024-01-01"}}}});
  EXPECT_EQ(response.body(), raw);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(platform.requests().back().params.dump(),
            R"({"level":"ad","limit":"50","time_range":"{\"since\":\"2024-01-01\"}"})");
}

TEST_F(SdkRequests, IdentifiersThatCannotAddressAnObjectAreRefusedBeforeAnyRequest) {
  const std::string file = ::testing::TempDir() + "orvo-refused-upload.png";
  // The file exists so that the upload case can be refused only because of its identifier.
  std::ofstream(file) << "png";
  const std::pair<std::string, std::string> cases[] = {
      {"", "an empty identifier cannot address a platform object."},
      {".", "'.' cannot address a platform object."},
      {"..", "'..' cannot address a platform object."},
  };
  for (const auto& [id, message] : cases) {
    SCOPED_TRACE("'" + id + "'");
    // Each operation must throw InvalidIdentifier with the exact message; any other exception
    // escapes and fails the test.
    auto refused = [&message](auto&& operation) {
      try {
        operation();
        ADD_FAILURE() << "not refused";
      } catch (const InvalidIdentifier& e) {
        EXPECT_EQ(e.what(), message);
      }
    };
    refused([&] { Campaign(id, api).api_get({"name"}); });
    refused([&] { Campaign(id, api).api_update({{"name", "x"}}); });
    refused([&] { Campaign(id, api).api_delete(); });
    refused([&] { ProductCatalog(id, api).get_products({"id"}).all(); });
    refused([&] { ProductCatalog(id, api).create_product({{"name", "x"}}); });
    refused([&] { api.call("GET", {id, "insights"}); });
    refused([&] { api.call("DELETE", {"act_1", id}); });
    refused([&] { api.upload({id, "adimages"}, "filename", file); });
  }
  // No request reaches the platform, so the identifier check runs before any network activity, for
  // reads, writes, paging, generic calls and uploads alike.
  EXPECT_TRUE(platform.requests().empty());
}

}  // namespace
}  // namespace orvo::sdk
