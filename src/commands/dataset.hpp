#pragma once
// Dataset (ads pixel) management commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/context.hpp"

namespace orvo::commands::dataset {

// Fields read by list and get.
inline const std::vector<std::string> PIXEL_FIELDS = {
    "id", "name", "creation_time", "last_fired_time", "owner_business", "is_unavailable",
};

// Columns shown by list and get; create shows the created record as received.
inline const std::vector<std::string> PIXEL_COLUMNS = {
    "name", "id", "creation_time", "last_fired_time",
};

// The tasks a user can be granted on a dataset.
inline const std::vector<std::string> ASSIGN_TASKS = {"ADVERTISE", "ANALYZE", "EDIT", "UPLOAD"};

// Where a business accepts the pixel terms: the host of the platform's business settings.
inline const std::string BUSINESS_CONSOLE_HOST = "business.orvo.com";

// The datasets of the resolved business, else of the configured ad account.
void list(Context& ctx, std::int64_t limit);

void get(Context& ctx, const std::string& pixel_id);

// Creates a dataset in the resolved business and grants the token's own user tasks on it.
void create(Context& ctx, const std::string& name);

// Shares the dataset with an ad account and/or attaches it to a catalog, account first.
void connect(Context& ctx, const std::string& pixel_id,
             const std::optional<std::string>& ad_account_id,
             const std::optional<std::string>& catalog_id);

void disconnect(Context& ctx, const std::string& pixel_id, const std::string& ad_account_id,
                bool force);

// `dataset assign-user`: the token's own user when `user_id` is absent or empty.
void assign_user(Context& ctx, const std::string& pixel_id,
                 const std::optional<std::string>& user_id,
                 const std::vector<std::string>& task_list);

}  // namespace orvo::commands::dataset
