// The API client: one connection per session, built from the session's environment.
#include <gtest/gtest.h>

#include "api/client.hpp"
#include "fake_platform/fake_platform.hpp"

namespace orvo::api {
namespace {

// Each test gets a fresh fake platform and an environment that points the client at it with the
// fake's own token.
class ApiClient : public ::testing::Test {
 protected:
  fake::FakePlatform platform;
  // env reads from platform while it is initialised, so platform must stay declared first; members
  // are initialised in declaration order.
  Environment env{{"ACCESS_TOKEN", platform.access_token()}, {"ORVO_API_URL", platform.base_url()}};
};

TEST_F(ApiClient, MissingOrEmptyTokenIsRefused) {
  // There are two cases: the variable is absent, or it is set to the empty string.
  for (auto token : {std::optional<std::string>(), std::optional<std::string>("")}) {
    Environment without = env;
    without.erase("ACCESS_TOKEN");
    // Only the empty-string case puts the variable back.
    if (token) without["ACCESS_TOKEN"] = *token;
    Session session(without);
    try {
      session.get_api();
      FAIL();
    } catch (const MissingAccessToken& e) {
      EXPECT_STREQ(e.what(),
                   "No access token configured.\n"
                   "Set the ACCESS_TOKEN environment variable to a platform access token.");
    }
    // Looking up an account goes through the same token check and fails the same way.
    EXPECT_THROW(get_ad_account(session, "1"), MissingAccessToken);
  }
  // Neither case sends anything to the platform.
  EXPECT_TRUE(platform.requests().empty());
}

TEST_F(ApiClient, OneConnectionPerSession) {
  Session session(env);
  sdk::Api& api = session.get_api();
  // A second call returns the very same Api object, not a new connection.
  EXPECT_EQ(&session.get_api(), &api);
  EXPECT_EQ(api.base_url(), platform.base_url());
  platform.put_object("c1", {{"name", "x"}});
  // A read through the session's Api reaches the fake, which confirms the configured URL and token
  // are used.
  EXPECT_EQ(sdk::Campaign("c1", api).api_get({"name"})["name"], "x");

  // Sessions are independent: each builds its own connection from its own environment.
  Session other(Environment{{"ACCESS_TOKEN", "t"}});
  // With no ORVO_API_URL set, the session falls back to DEFAULT_API_URL.
  EXPECT_EQ(other.get_api().base_url(), DEFAULT_API_URL);
  EXPECT_NE(&other.get_api(), &api);
}

TEST_F(ApiClient, RefusedAddressIsAConfigError) {
  // Plain http to a host that is not loopback is refused. The session reports it as a ConfigError
  // when the Api is first built.
  env["ORVO_API_URL"] = "http://api.example.com/v1";
  Session session(env);
  EXPECT_THROW(session.get_api(), ConfigError);
}

TEST_F(ApiClient, AdAccountGetsThePrefixWhenMissing) {
  Session session(env);
  // Only an exact lowercase "act_" prefix is kept. "ACT_1" and "act1" each get "act_" added in
  // front.
  const std::pair<std::string, std::string> cases[] = {
      {"1", "act_1"}, {"act_1", "act_1"}, {"ACT_1", "act_ACT_1"}, {"act1", "act_act1"}};
  for (const auto& [given, id] : cases) {
    EXPECT_EQ(get_ad_account(session, given).get_id(), id) << given;
    EXPECT_EQ(ad_account_node_id(given), id) << given;
  }
  // An empty id stays empty rather than becoming "act_".
  EXPECT_EQ(ad_account_node_id(""), "");
  // Building an account object sends no request.
  EXPECT_TRUE(platform.requests().empty());
}

TEST_F(ApiClient, ResolvesTheBusiness) {
  platform.put_object("act_1", {{"business", {{"id", "b9"}, {"name", "Biz"}}}});
  platform.put_object("act_2", {{"name", "no business"}});
  Session session(env);

  // A business id that is given is returned as is, without asking the platform.
  EXPECT_EQ(resolve_business_id(session, "b1", "1"), "b1");
  EXPECT_TRUE(platform.requests().empty());

  // Both nullopt and "" fall back to reading the account's business field. "1" is turned into
  // act_1 first, and each call asks again, so two lookups give two requests.
  EXPECT_EQ(resolve_business_id(session, std::nullopt, "1"), "b9");
  EXPECT_EQ(resolve_business_id(session, "", "act_1"), "b9");
  auto log = platform.requests();
  ASSERT_EQ(log.size(), 2u);
  // The lookup asks only for the business field.
  EXPECT_EQ(log[0].target, "/v1/act_1?fields=business");

  // An account with no business gives nullopt, and so does having no account at all, or empty ids
  // for both.
  EXPECT_EQ(resolve_business_id(session, std::nullopt, "2"), std::nullopt);
  EXPECT_EQ(resolve_business_id(session, std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(resolve_business_id(session, "", ""), std::nullopt);
  // An unknown account does not give nullopt: the platform's error passes through as
  // TessalyRequestError.
  EXPECT_THROW(resolve_business_id(session, std::nullopt, "404"), sdk::TessalyRequestError);
}

}  // namespace
}  // namespace orvo::api
