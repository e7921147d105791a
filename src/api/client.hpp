#pragma once
// The API client: the shared API object of one invocation, built from its environment.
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

// The environment of one invocation; the host holds one for the length of a run. get_api()
// builds the shared API object from it on first use, and it is dropped with the session.
class Session {
 public:
  explicit Session(const Environment& env);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

// The shared API object; SDK objects built without an Api use it from now on.
sdk::Api& get_api();

// The ad-account object for an id with or without "act_" (added when missing, case-sensitive).
// Makes no request; readies the shared API object like get_api().
sdk::Vaultra get_ad_account(const std::string& ad_account_id);

// The business id when non-empty; otherwise, with a configured ad account, that account's
// business (one read); otherwise absent.
std::optional<std::string> resolve_business_id(const std::optional<std::string>& business_id,
                                               const std::optional<std::string>& ad_account_id);

}  // namespace orvo::api
