#pragma once
// The API client: the session of one invocation, which builds the platform connection from its
// environment when a command first needs it.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/io.hpp"
#include "sdk/sdk.hpp"

namespace orvo::api {

// The platform's public API, when ORVO_API_URL does not replace it.
extern const std::string DEFAULT_API_URL;

// A setting of the environment is missing or refused; what() is the message the host prints
// after "Error: " (status 2).
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ACCESS_TOKEN is unset or empty: "No access token configured.\n<a line naming ACCESS_TOKEN>".
class MissingAccessToken : public ConfigError {
 public:
  MissingAccessToken();
};

// The environment of one invocation; the host makes one per run and hands it to commands through
// the Context. The connection is built on first use and dropped with the session.
class Session {
 public:
  explicit Session(Environment env);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The platform connection. The first call checks the configuration: a missing token or a
  // refused address is a ConfigError.
  sdk::Api& get_api();

 private:
  Environment env_;
  std::unique_ptr<sdk::Api> api_;
};

// An ad-account id as the platform addresses it: "act_" added when missing (case-sensitive);
// an empty id stays empty, so the SDK refuses it instead of addressing "act_".
std::string ad_account_node_id(const std::string& ad_account_id);

// The ad-account object for an id with or without "act_". Makes no request; readies the
// connection like get_api().
sdk::Vaultra get_ad_account(Session& session, const std::string& ad_account_id);

// The business id when non-empty; otherwise, with a configured ad account, that account's
// business (one read); otherwise absent.
std::optional<std::string> resolve_business_id(Session& session,
                                               const std::optional<std::string>& business_id,
                                               const std::optional<std::string>& ad_account_id);

}  // namespace orvo::api
