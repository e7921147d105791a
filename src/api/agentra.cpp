#include "api/agentra.hpp"

#include <optional>
#include <unordered_map>


namespace orvo::api {

SystemUser::SystemUser(sdk::Api& api) : api_(&api), user_(api) {}

std::vector<SystemUser::Row> SystemUser::list_pages(const std::string& business_id,
                                                    std::int64_t limit) const {
  sdk::Business business(business_id, *api_);
  const sdk::Params params{{"limit", limit}};
  sdk::Cursor owned = business.get_owned_pages(PAGE_FIELDS, params);
  sdk::Cursor client = business.get_client_pages(PAGE_FIELDS, params);

  // Cursors are lazy: take the first record of each so both reads are under way before
  // either is read to its end.
  std::optional<sdk::Json> first_owned = owned.next();
  std::optional<sdk::Json> first_client = client.next();

  std::vector<Row> rows;
  std::unordered_map<std::string, std::size_t> position;  // id -> index in rows
  auto merge = [&](sdk::Json record) {
    auto id = record.find("id");
    if (id == record.end()) {
      // Nothing to deduplicate on; keep the page rather than drop it.
      rows.push_back(std::move(record));
      return;
    }
    auto [it, inserted] = position.try_emplace(id->dump(), rows.size());
    if (inserted) {
      rows.push_back(std::move(record));
    } else {
      rows[it->second] = std::move(record);  // first position, last values
    }
  };
  auto drain = [&](std::optional<sdk::Json> first, sdk::Cursor& cursor) {
    for (auto record = std::move(first); record; record = cursor.next()) merge(std::move(*record));
  };
  drain(std::move(first_owned), owned);
  drain(std::move(first_client), client);
  return rows;
}

std::vector<SystemUser::Row> SystemUser::list_ad_accounts(std::int64_t limit) const {
  return user_.get_ad_accounts(AD_ACCOUNT_FIELDS, sdk::Params{{"limit", limit}}).all();
}

}  // namespace orvo::api
