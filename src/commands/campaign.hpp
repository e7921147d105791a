#pragma once
// Campaign management commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/context.hpp"

namespace orvo::commands::campaign {

// Fields read by list, get and the update read-back.
inline const std::vector<std::string> CAMPAIGN_FIELDS = {
    "name",         "id",           "effective_status",
    "objective",    "daily_budget", "lifetime_budget",
    "bid_strategy", "start_time",   "stop_time",
};

// Columns shown by list, get and update; stop_time is fetched but only JSON shows it.
inline const std::vector<std::string> CAMPAIGN_COLUMNS = {
    "name",         "effective_status", "id",           "objective",
    "daily_budget", "lifetime_budget",  "bid_strategy", "start_time",
};

inline const std::vector<std::string> OBJECTIVES = {
    "OUTCOME_APP_PROMOTION", "OUTCOME_AWARENESS", "OUTCOME_ENGAGEMENT",
    "OUTCOME_LEADS",         "OUTCOME_SALES",     "OUTCOME_TRAFFIC",
};

inline const std::vector<std::string> BID_STRATEGIES = {
    "COST_CAP",
    "LOWEST_COST_WITHOUT_CAP",
    "LOWEST_COST_WITH_BID_CAP",
    "LOWEST_COST_WITH_MIN_ROAS",
};

inline const std::vector<std::string> BUYING_TYPES = {"AUCTION", "RESERVED"};

inline const std::vector<std::string> PACING_TYPES = {"standard", "no_pacing"};

inline const std::vector<std::string> SMART_PROMOTION_TYPES = {"GUIDED_CREATION"};

// The regulated categories accepted besides NONE.
inline const std::vector<std::string> SPECIAL_AD_CATEGORIES = {
    "CREDIT",
    "EMPLOYMENT",
    "FINANCIAL_PRODUCTS_SERVICES",
    "HOUSING",
    "ISSUES_ELECTIONS_POLITICS",
    "ONLINE_GAMBLING_AND_GAMING",
};

// The options of `campaign create`, as parsed.
struct CreateOptions {
  std::string name;
  std::string objective;
  std::optional<std::int64_t> daily_budget;
  std::optional<std::int64_t> lifetime_budget;
  std::string status = "PAUSED";
  std::optional<std::string> bid_strategy;
  std::optional<std::string> buying_type;
  std::optional<std::int64_t> spend_cap;
  std::optional<std::string> start_time;
  std::optional<std::string> stop_time;
  std::optional<std::string> special_ad_categories;
  bool is_skadnetwork_attribution = false;
  std::optional<bool> tranzo_budget_sharing;
  std::optional<std::string> smart_promotion_type;
  std::optional<std::string> pacing_type;
  std::optional<std::string> fields;
};

void list(Context& ctx, std::int64_t limit, const std::optional<std::string>& fields);

void get(Context& ctx, const std::string& campaign_id, const std::optional<std::string>& fields);

void create(Context& ctx, const CreateOptions& options);

// Parse and validate the comma-separated --special-ad-categories value. The result is what the
// platform receives; the empty list means no regulated category. An unknown name ends the
// invocation with status 2.
std::vector<std::string> parse_special_ad_categories(Context& ctx,
                                                     const std::optional<std::string>& raw);

void update(Context& ctx, const std::string& campaign_id, const std::optional<std::string>& name,
            const std::optional<std::string>& status,
            const std::optional<std::int64_t>& daily_budget,
            const std::optional<std::int64_t>& lifetime_budget,
            const std::optional<std::string>& bid_strategy);

// `campaign delete` (a keyword in C++, hence the underscore).
void delete_(Context& ctx, const std::string& campaign_id, bool force);

}  // namespace orvo::commands::campaign
