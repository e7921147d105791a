// Reads, writes, paging and request encoding, against the fake platform over real HTTP.
#include <gtest/gtest.h>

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

TEST_F(SdkRequests, ReadsRequestedFieldsInOrderWithId) {
  Json record = Campaign("c1", &api).api_get({"status", "missing", "name"});
  EXPECT_EQ(record.dump(), R"({"status":"ACTIVE","name":"Spring","id":"c1"})");
  auto log = platform.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].path, "/c1");
  EXPECT_EQ(log[0].params.dump(), R"({"fields":"status,missing,name"})");
  EXPECT_EQ(log[0].headers["user-agent"].rfind("orvo/", 0), 0u);
}

TEST_F(SdkRequests, EdgeReadFollowsEveryPageOverOneConnection) {
  for (int i = 0; i < 7; ++i)
    platform.add_child("act_1", "campaigns", {{"name", "c" + std::to_string(i)}});
  Cursor cursor = Vaultra("act_1", &api).get_campaigns({"name"}, {{"limit", 3}});
  EXPECT_TRUE(platform.requests().empty()) << "a cursor fetches nothing before it is read";

  std::vector<std::string> names;
  for (const Json& record : cursor) names.push_back(record["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"c0", "c1", "c2", "c3", "c4", "c5", "c6"}));

  auto log = platform.requests();
  ASSERT_EQ(log.size(), 3u);
  for (const auto& request : log) {
    EXPECT_EQ(request.params["limit"], "3");
    EXPECT_EQ(request.params["fields"], "name");
    EXPECT_EQ(request.connection, log[0].connection);
  }
  EXPECT_EQ(platform.connections(), 1u);
}

TEST_F(SdkRequests, ErrorOnALaterPageSurfacesFromIteration) {
  for (int i = 0; i < 4; ++i) platform.add_child("act_1", "campaigns", {{"name", "x"}});
  Cursor cursor = Vaultra("act_1", &api).get_campaigns({"name"}, {{"limit", 2}});
  auto it = cursor.begin();
  ++it;  // the second record of page 1: no request yet
  EXPECT_EQ(platform.requests().size(), 1u);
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

}  // namespace
}  // namespace orvo::sdk
