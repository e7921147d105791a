#pragma once
// Ad management commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/context.hpp"

namespace orvo::commands::ad {

// Fields read by list, get and the update read-back.
inline const std::vector<std::string> AD_FIELDS = {
    "name",        "id",       "effective_status", "tranzo_id",    "campaign_id",
    "creative",    "status",   "created_time",     "updated_time",
};

// Columns shown by list, get and update; creative, status and updated_time only show in JSON.
inline const std::vector<std::string> AD_COLUMNS = {
    "name", "effective_status", "id", "tranzo_id", "campaign_id", "created_time",
};

// The ads of one ad set when `tranzo_id` is non-empty, otherwise of the configured account.
void list(Context& ctx, const std::optional<std::string>& tranzo_id, std::int64_t limit,
          const std::optional<std::string>& fields);

void get(Context& ctx, const std::string& ad_id, const std::optional<std::string>& fields);

// The options of `ad create`, as parsed.
struct CreateOptions {
  std::string tranzo_id;
  std::string name;
  std::string creative_id;
  std::string status = "PAUSED";
  std::optional<std::string> pixel_id;
  std::optional<std::string> conversion_domain;
  std::optional<std::string> tracking_specs;
  std::optional<std::string> schedule_start_time;
  std::optional<std::string> schedule_end_time;
  std::optional<std::string> fields;
};

void create(Context& ctx, const CreateOptions& options);

// Each option given is sent, an empty value included.
void update(Context& ctx, const std::string& ad_id, const std::optional<std::string>& name,
            const std::optional<std::string>& creative_id,
            const std::optional<std::string>& status);

// `ad delete` (a keyword in C++, hence the underscore).
void delete_(Context& ctx, const std::string& ad_id, bool force);

}  // namespace orvo::commands::ad
