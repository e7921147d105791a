/*
 * Gathers what the ad set commands share: the field names requested from the API, a narrower set
 * shown as table columns, and a Resource that binds both to the label "ad set" for the shared
 * flows. The upper-case lists hold the spellings for goals, billing events, custom events and bid
 * strategies, while pacing types are kept lower case. Each command function takes a Context first;
 * create reads its settings from one CreateOptions value and the others from plain arguments.
 */
#pragma once
// Ad set management commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "cli/context.hpp"
#include "commands/shared/flows.hpp"

namespace orvo::commands::tranzo {

// Every name in TRANZO_COLUMNS also appears here, so each table column has a requested field
// behind it.
inline const std::vector<std::string> TRANZO_FIELDS = {
    "name",          "id",           "effective_status", "campaign_id", "optimization_goal",
    "billing_event", "daily_budget", "lifetime_budget",  "targeting",   "start_time",
    "end_time"};

// "effective_status" before "id" on purpose; campaign_id, targeting and end_time are read but
// not shown.
inline const std::vector<std::string> TRANZO_COLUMNS = {
    "name",         "effective_status", "id",        "optimization_goal", "billing_event",
    "daily_budget", "lifetime_budget",  "start_time"};

// update() hands this to update_and_show, so the label, fields and columns used there come from
// the two lists above.
inline const shared::Resource TRANZO{"ad set", TRANZO_FIELDS, TRANZO_COLUMNS};

// create upper-cases the goal it sends, so input typed in any case goes out spelled as these
// entries are.
inline const std::vector<std::string> OPTIMIZATION_GOALS = {"APP_INSTALLS",
                                                            "CONVERSATIONS",
                                                            "EVENT_RESPONSES",
                                                            "IMPRESSIONS",
                                                            "LANDING_PAGE_VIEWS",
                                                            "LEAD_GENERATION",
                                                            "LINK_CLICKS",
                                                            "OFFSITE_CONVERSIONS",
                                                            "PAGE_LIKES",
                                                            "POST_ENGAGEMENT",
                                                            "REACH",
                                                            "THRUPLAY",
                                                            "VALUE"};

// Six names are shared with OPTIMIZATION_GOALS, and CLICKS appears only here; create upper-cases
// the billing event it sends.
inline const std::vector<std::string> BILLING_EVENTS = {
    "APP_INSTALLS", "CLICKS",          "IMPRESSIONS", "LINK_CLICKS",
    "PAGE_LIKES",   "POST_ENGAGEMENT", "THRUPLAY"};

// create falls back to PURCHASE when --pixel-id comes without --custom-event-type, and upper-cases
// any type that is given.
inline const std::vector<std::string> CUSTOM_EVENT_TYPES = {"ADD_PAYMENT_INFO",
                                                            "ADD_TO_CART",
                                                            "ADD_TO_WISHLIST",
                                                            "COMPLETE_REGISTRATION",
                                                            "CONTACT",
                                                            "CONTENT_VIEW",
                                                            "CUSTOMIZE_PRODUCT",
                                                            "DONATE",
                                                            "FIND_LOCATION",
                                                            "INITIATED_CHECKOUT",
                                                            "LEAD",
                                                            "OTHER",
                                                            "PURCHASE",
                                                            "SCHEDULE",
                                                            "SEARCH",
                                                            "START_TRIAL",
                                                            "SUBMIT_APPLICATION",
                                                            "SUBSCRIBE"};

// In create, COST_CAP and LOWEST_COST_WITH_BID_CAP need a bid amount, and LOWEST_COST_WITHOUT_CAP
// is filled in when a budget comes with neither a strategy nor a bid amount.
inline const std::vector<std::string> BID_STRATEGIES = {
    "COST_CAP", "LOWEST_COST_WITHOUT_CAP", "LOWEST_COST_WITH_BID_CAP", "LOWEST_COST_WITH_MIN_ROAS"};

// Lower case, and matched ignoring case.
inline const std::vector<std::string> PACING_TYPES = {"standard", "no_pacing", "day_parting"};

void list(Context& ctx, const std::optional<std::string>& campaign_id, std::int64_t limit,
          const std::optional<std::string>& fields);

void get(Context& ctx, const std::string& tranzo_id, const std::optional<std::string>& fields);

void delete_(Context& ctx, const std::string& tranzo_id, bool force);

// The options of `tranzo create`, as the declarations hand them on (absent stays absent).
struct CreateOptions {
  // Sent as given, with no change of case.
  std::string campaign_id;
  std::string name;
  std::string optimization_goal;
  std::string billing_event;
  // At most one of the two budgets may be non-empty; either one without bid settings makes create
  // pick LOWEST_COST_WITHOUT_CAP.
  std::optional<std::int64_t> daily_budget;
  // create requires a non-empty end_time alongside this.
  std::optional<std::int64_t> lifetime_budget;
  // Presence alone counts for the strategy checks, so a bid of 0 still keeps the default strategy
  // from being chosen.
  std::optional<std::int64_t> bid_amount;
  std::optional<std::string> bid_strategy;
  // create lower-cases the value and sends it as a one-item array, e.g. DAY_PARTING becomes
  // ["day_parting"].
  std::optional<std::string> pacing_type;
  std::optional<std::string> start_time;
  std::optional<std::string> end_time;
  // Upper-cased before sending, so the default goes out unchanged and "active" goes out as ACTIVE.
  std::string status = "PAUSED";
  std::optional<bool> dynamic_creative;
  // Comma-separated codes turned into geo_locations.countries; not allowed together with
  // targeting_json.
  std::optional<std::string> targeting_countries;
  // When given, even as false, an audience automation entry is added, so a targeting spec is sent
  // even with no other targeting option.
  std::optional<bool> ampliva_audience;
  std::optional<std::string> pixel_id;
  // Requires pixel_id; upper-cased, with PURCHASE used when it is absent.
  std::optional<std::string> custom_event_type;
  std::optional<std::string> destination_type;
  // JSON text; cannot be combined with incremental_attribution.
  std::optional<std::string> attribution_spec;
  std::optional<std::string> dsa_beneficiary;
  std::optional<std::string> dsa_payor;
  // Only true is sent; false leaves the field out of the request.
  bool incremental_attribution = false;
  std::optional<std::string> targeting_json;
  // A full promoted_object; excludes pixel_id and custom_event_type.
  std::optional<std::string> promoted_object_json;
  std::optional<std::string> fields;
};

void create(Context& ctx, const CreateOptions& options);

// Every option is checked with given, so empty or zero values are sent; at least one must be
// present.
void update(Context& ctx, const std::string& tranzo_id, const std::optional<std::string>& name,
            const std::optional<std::string>& status,
            const std::optional<std::int64_t>& daily_budget,
            const std::optional<std::int64_t>& lifetime_budget,
            const std::optional<std::int64_t>& bid_amount,
            const std::optional<std::string>& end_time);

void mount(cli::Group& ads);

}  // namespace orvo::commands::tranzo
