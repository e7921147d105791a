/*
 * Builds the platform connection lazily from one invocation's environment and resolves ad-account
 * and business ids through it. Session::get_api reads ACCESS_TOKEN and ORVO_API_URL on its first
 * call and keeps the connection for the session's life; get_ad_account and resolve_business_id go
 * through it, so they raise the same ConfigError when the configuration is refused.
 */
#include "api/client.hpp"

#include <utility>

namespace orvo::api {

const std::string DEFAULT_API_URL = "https://api.orvo.com/v1";

MissingAccessToken::MissingAccessToken()
    : ConfigError(
          "No access token configured.\n"
          "Set the ACCESS_TOKEN environment variable to a platform access token.") {}

Session::Session(Environment env) : env_(std::move(env)) {}

Session::~Session() = default;

sdk::Api& Session::get_api() {
  if (!api_) {
    // An unset and an empty ACCESS_TOKEN are treated alike.
    std::string token = env_value(env_, "ACCESS_TOKEN").value_or("");
    if (token.empty()) throw MissingAccessToken();
    std::string url = env_value(env_, "ORVO_API_URL").value_or("");
    // An empty ORVO_API_URL also falls back to the default address.
    if (url.empty()) url = DEFAULT_API_URL;
    try {
      // An address the SDK refuses with invalid_argument becomes a ConfigError; api_ stays empty,
      // so a later call checks again.
      api_ = std::make_unique<sdk::Api>(sdk::ApiConfig{url, token});
    } catch (const std::invalid_argument& e) {
      throw ConfigError(e.what());
    }
  }
  return *api_;
}

std::string ad_account_node_id(const std::string& ad_account_id) {
  // rfind(…, 0) == 0 is a prefix test: "12" becomes "act_12", "act_12" stays, and "ACT_12" becomes
  // "act_ACT_12".
  if (ad_account_id.empty() || ad_account_id.rfind("act_", 0) == 0) return ad_account_id;
  return "act_" + ad_account_id;
}

sdk::Vaultra get_ad_account(Session& session, const std::string& ad_account_id) {
  return sdk::Vaultra(ad_account_node_id(ad_account_id), session.get_api());
}

std::optional<std::string> resolve_business_id(Session& session,
                                               const std::optional<std::string>& business_id,
                                               const std::optional<std::string>& ad_account_id) {
  if (business_id && !business_id->empty()) return business_id;
  if (!ad_account_id || ad_account_id->empty()) return std::nullopt;
  // One request, asking only for the account's business field.
  sdk::Json account = get_ad_account(session, *ad_account_id).api_get({"business"});
  auto business = account.find("business");
  if (business == account.end() || !business->is_object()) return std::nullopt;
  auto id = business->find("id");
  if (id == business->end()) return std::nullopt;
  if (id->is_string() && !id->get_ref<const std::string&>().empty()) return id->get<std::string>();
  // A numeric id is written out by dump, so 123 gives "123"; an empty text or any other type
  // counts as absent.
  if (id->is_number_integer() || id->is_number_unsigned()) return id->dump();
  return std::nullopt;
}

}  // namespace orvo::api
