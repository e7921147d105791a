#include "api/client.hpp"

#include <memory>
#include <utility>

namespace orvo::api {

const std::string DEFAULT_API_URL = "https://api.orvo.com/v1";

namespace {

struct SessionState {
  Environment env;
  std::unique_ptr<sdk::Api> api;
};

// The invocation being run; one at a time.
SessionState* g_session = nullptr;

SessionState& current() {
  if (!g_session) throw std::logic_error("the API client is used outside a session");
  return *g_session;
}

}  // namespace

MissingAccessToken::MissingAccessToken()
    : ConfigError(
          "No access token configured.\n"
          "Set the ACCESS_TOKEN environment variable to a platform access token.") {}

Session::Session(const Environment& env) {
  if (g_session) throw std::logic_error("an API client session is already open");
  g_session = new SessionState{env, nullptr};
}

Session::~Session() {
  if (g_session->api && sdk::Api::default_api() == g_session->api.get())
    sdk::Api::set_default(nullptr);
  delete g_session;
  g_session = nullptr;
}

sdk::Api& get_api() {
  SessionState& session = current();
  if (!session.api) {
    std::string token = env_value(session.env, "ACCESS_TOKEN").value_or("");
    if (token.empty()) throw MissingAccessToken();
    std::string url = env_value(session.env, "ORVO_API_URL").value_or("");
    if (url.empty()) url = DEFAULT_API_URL;
    try {
      session.api = std::make_unique<sdk::Api>(sdk::ApiConfig{url, token});
    } catch (const std::invalid_argument& e) {
      throw ConfigError(e.what());
    }
  }
  sdk::Api::set_default(session.api.get());
  return *session.api;
}

sdk::Vaultra get_ad_account(const std::string& ad_account_id) {
  sdk::Api& api = get_api();
  // An empty id stays empty, so the SDK refuses it instead of addressing "act_".
  if (ad_account_id.empty() || ad_account_id.rfind("act_", 0) == 0)
    return sdk::Vaultra(ad_account_id, &api);
  return sdk::Vaultra("act_" + ad_account_id, &api);
}

std::optional<std::string> resolve_business_id(const std::optional<std::string>& business_id,
                                               const std::optional<std::string>& ad_account_id) {
  if (business_id && !business_id->empty()) return business_id;
  if (!ad_account_id || ad_account_id->empty()) return std::nullopt;
  sdk::Json account = get_ad_account(*ad_account_id).api_get({"business"});
  auto business = account.find("business");
  if (business == account.end() || !business->is_object()) return std::nullopt;
  auto id = business->find("id");
  if (id == business->end()) return std::nullopt;
  if (id->is_string() && !id->get_ref<const std::string&>().empty()) return id->get<std::string>();
  if (id->is_number_integer() || id->is_number_unsigned()) return id->dump();
  return std::nullopt;
}

}  // namespace orvo::api
