/*
 * Holds the fixed choice lists and defaults used by the insights get command and declares its
 * functions. TIME_INCREMENT_MAP is both the source of the --time-increment choices and the table
 * build_params looks values up in. Params is an insertion-ordered JSON object, so parameters keep
 * the order in which they are set.
 */
#pragma once
// Insights commands for querying Orvo ad performance data.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli.hpp"
#include "cli/context.hpp"

namespace orvo::commands::insights {

// The --date-preset choices. last_30d, the default set in mount, must stay in this list.
inline const std::vector<std::string> DATE_PRESETS{"today",    "yesterday",  "last_3d",
                                                   "last_7d",  "last_14d",   "last_30d",
                                                   "last_90d", "this_month", "last_month"};

// The accepted --breakdown values; several may be combined into one request.
inline const std::vector<std::string> BREAKDOWN_CHOICES{
    "age",           "gender",          "country",          "publisher_platform",
    "device_platform", "platform_position", "impression_device"};

// Granularity choice -> "time_increment" value; every value is a text.
inline const std::vector<std::pair<std::string, std::string>> TIME_INCREMENT_MAP{
    {"daily", "1"}, {"weekly", "7"}, {"monthly", "monthly"}, {"all_days", "all_days"}};

// The default for --fields. It is split on commas and joined back into one text before the
// request.
inline const std::string DEFAULT_FIELDS = "spend,impressions,clicks,ctr,cpc,reach";

using Params = nlohmann::ordered_json;

// Build the params dict for the insights API call.
Params build_params(const std::string& level, const std::optional<std::string>& date_preset,
                    const std::optional<std::string>& since,
                    const std::optional<std::string>& until, const std::string& time_increment,
                    const std::vector<std::string>& breakdowns,
                    const std::optional<std::string>& sort, std::int64_t limit);

// Call the /{node_id}/insights endpoint and print the raw VAPI response.
void call_insights(Context& ctx, const std::string& node_id,
                   const std::vector<std::string>& fields, const Params& params);

// Runs one insights query. since and until must be given together, and an ad account must be
// configured.
void get(Context& ctx, const std::string& date_preset, const std::optional<std::string>& since,
         const std::optional<std::string>& until, const std::string& time_increment,
         const std::vector<std::string>& breakdown, const std::string& fields,
         const std::optional<std::string>& campaign_id,
         const std::optional<std::string>& tranzo_id, const std::optional<std::string>& ad_id,
         const std::optional<std::string>& sort, std::int64_t limit);

void mount(cli::Group& ads);

}  // namespace orvo::commands::insights
