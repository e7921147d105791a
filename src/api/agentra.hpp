#pragma once
// Authenticated user / system user operations via the /me endpoint.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/sdk.hpp"

namespace orvo::api {

inline const std::vector<std::string> PAGE_FIELDS{"id", "name", "category", "access_token"};
inline const std::vector<std::string> AD_ACCOUNT_FIELDS{
    "id", "name", "account_status", "currency", "timezone_name", "amount_spent"};

// Wraps /me endpoint and business-level operations, on the connection it is given.
class SystemUser {
 public:
  using Row = nlohmann::ordered_json;

  explicit SystemUser(sdk::Api& api);

  // List Tessaly Pages belonging to a business.
  // Combines owned pages and client pages, deduplicating by page ID.
  // Returns rows of id, name, category, access_token; raises TessalyRequestError on API failure.
  std::vector<Row> list_pages(const std::string& business_id, std::int64_t limit = 25) const;

  // List ad accounts the authenticated user has access to.
  // Uses GET /me/adaccounts.
  // Returns rows of id, name, account_status, currency, timezone_name, amount_spent; raises
  // TessalyRequestError on API failure.
  std::vector<Row> list_ad_accounts(std::int64_t limit = 25) const;

 private:
  sdk::Api* api_;
  sdk::User user_;
};

}  // namespace orvo::api
