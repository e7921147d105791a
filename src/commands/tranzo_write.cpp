// The writing ad set commands: create and update.
#include "cli/values.hpp"
#include "commands/shared/flows.hpp"
#include "commands/shared/json_option.hpp"
#include "commands/tranzo.hpp"
#include "core/text.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::tranzo {

namespace {

using Json = nlohmann::ordered_json;
using Field = sdk::Tranzo::Field;
using cli::given;
using cli::non_empty;

using text::lower;
using text::trim;
using text::upper;

// Audience automation is always stated: the platform otherwise assumes it and then refuses
// constrained audiences. A value the user's JSON already holds wins.
void add_audience_automation(Context& ctx, Json& spec, const std::optional<bool>& ampliva) {
  // A spec that is an array or scalar has nowhere to hold the key, so it is reported instead of
  // being altered.
  if (!spec.is_object()) {
    shared::fail(ctx, std::string("--targeting must be a JSON object (got ") + spec.type_name() +
                       ") so that targeting_automation can be added.");
  }
  // An existing targeting_automation object is kept and only filled in below.
  if (!spec.contains("targeting_automation")) spec["targeting_automation"] = Json::object();
  auto& automation = spec["targeting_automation"];
  // Catches a targeting_automation that the user's JSON gave as something other than an object.
  if (!automation.is_object()) {
    shared::fail(ctx, std::string("--targeting: targeting_automation must be a JSON object (got ") +
                       automation.type_name() + ").");
  }
  if (!automation.contains("ampliva_audience")) {
    // Sent as the integer 1 or 0, not a boolean: 1 only when ampliva is given as true, 0 when it
    // is false or absent.
    automation["ampliva_audience"] = ampliva.value_or(false) ? 1 : 0;
  }
}

// "us, ca,,gb" -> US, CA, "", GB: every piece is kept, empty ones included.
Json country_codes(const std::string& list) {
  // Trace for "us, ca": the comma at index 2 gives "us" -> US and start 3; the next search finds
  // none, so the rest " ca" -> CA and the loop stops. An empty list yields one empty code.
  Json codes = Json::array();
  std::size_t start = 0;
  while (true) {
    auto comma = list.find(',', start);
    // On the last piece comma is npos, so the length comma - start is huge and substr takes
    // everything to the end of the string.
    codes.push_back(upper(trim(list.substr(start, comma - start))));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return codes;
}

}  // namespace

// --targeting and --promoted-object take any JSON value, the path shown as typed.
Json json_option(Context& ctx, const std::string& value, const char* flag) {
  // Unlike --attribution-spec, files are left allowed; object_only false lets any JSON type
  // through, and add_audience_automation later rejects a non-object --targeting.
  return shared::load_json_arg(ctx, value,
                               {.flag = flag, .object_only = false, .normalise_path = false});
}

void create(Context& ctx, const CreateOptions& o) {
  // Checks of the option combinations: no request and no file read before they pass.
  if (non_empty(o.daily_budget) && non_empty(o.lifetime_budget)) {
    shared::fail(ctx, "Specify either --daily-budget or --lifetime-budget for the ad set, not both.");
  }
  if (non_empty(o.lifetime_budget) && !non_empty(o.end_time)) {
    shared::fail(ctx, "--end-time is required when using --lifetime-budget.");
  }
  if (non_empty(o.custom_event_type) && !non_empty(o.pixel_id)) {
    shared::fail(ctx, "--custom-event-type requires --pixel-id.");
  }
  std::optional<std::string> bid_strategy;
  // Upper-cased before the comparisons, so "cost_cap" also triggers the bid amount check and is
  // sent as COST_CAP.
  if (non_empty(o.bid_strategy)) bid_strategy = upper(*o.bid_strategy);
  // given tests presence only, so --bid-amount 0 meets this check.
  if (bid_strategy &&
      (*bid_strategy == "COST_CAP" || *bid_strategy == "LOWEST_COST_WITH_BID_CAP") &&
      !given(o.bid_amount)) {
    shared::fail(ctx,
              "--bid-strategy " + *bid_strategy + " requires --bid-amount (the cap, in cents).");
  }
  // A budget with no bid settings gets the fully automated strategy; any bid amount, even 0,
  // leaves the choice to the platform.
  if ((non_empty(o.daily_budget) || non_empty(o.lifetime_budget)) && !bid_strategy &&
      !given(o.bid_amount)) {
    // Example: --daily-budget 5000 alone sends bid_strategy LOWEST_COST_WITHOUT_CAP; adding
    // --bid-amount 0 leaves bid_strategy out.
    bid_strategy = "LOWEST_COST_WITHOUT_CAP";
  }
  if (non_empty(o.targeting_json) && non_empty(o.targeting_countries)) {
    shared::fail(ctx,
              "--targeting is the full targeting spec; omit --targeting-countries (put "
              "geo_locations inside the JSON instead).");
  }
  if (non_empty(o.promoted_object_json) &&
      (non_empty(o.pixel_id) || non_empty(o.custom_event_type))) {
    shared::fail(ctx,
              "--promoted-object is the full promoted_object; omit --pixel-id and "
              "--custom-event-type (set them inside the JSON instead).");
  }
  Json attribution_spec;  // null: none
  if (non_empty(o.attribution_spec)) {
    // Checked only when an attribution spec is present; --incremental-attribution on its own is
    // allowed.
    if (o.incremental_attribution) {
      shared::fail(ctx, "Use --attribution-spec or --incremental-attribution, not both.");
    }
    // Loaded with files turned off and any JSON type accepted; a null result is treated as no spec
    // when params are built.
    attribution_spec = shared::load_json_arg(
        ctx, *o.attribution_spec,
        {.flag = "--attribution-spec", .object_only = false, .files = false});
  }
  // Looked up only after every option conflict has been checked, and before the --targeting or
  // --promoted-object JSON is loaded.
  const std::string ad_account_id = shared::require_ad_account(ctx);

  // Targeting: the raw spec, or one built from the country list.
  Json targeting = Json::object();
  if (non_empty(o.targeting_json)) {
    targeting = json_option(ctx, *o.targeting_json, "--targeting");
  } else if (non_empty(o.targeting_countries)) {
    // Builds {"geo_locations":{"countries":[...]}} from the split codes.
    targeting["geo_locations"] = {{"countries", country_codes(*o.targeting_countries)}};
  }
  // With --ampliva-audience alone, the empty object becomes
  // {"targeting_automation":{"ampliva_audience":1}}, or 0 for false, and is then sent; with no
  // targeting input and no flag it stays empty and is left out.
  if (non_empty(targeting) || given(o.ampliva_audience)) {
    add_audience_automation(ctx, targeting, o.ampliva_audience);
  }

  sdk::Params params = sdk::Params::object();
  params[Field::name] = o.name;
  params[Field::campaign_id] = o.campaign_id;
  params[Field::optimization_goal] = upper(o.optimization_goal);
  params[Field::billing_event] = upper(o.billing_event);
  params[Field::status] = upper(o.status);
  if (non_empty(o.daily_budget)) params[Field::daily_budget] = *o.daily_budget;
  if (non_empty(o.lifetime_budget)) params[Field::lifetime_budget] = *o.lifetime_budget;
  if (non_empty(o.bid_amount)) params[Field::bid_amount] = *o.bid_amount;
  if (bid_strategy) params[Field::bid_strategy] = *bid_strategy;
  if (non_empty(o.pacing_type)) params[Field::pacing_type] = Json::array({lower(*o.pacing_type)});
  if (non_empty(o.start_time)) params[Field::start_time] = *o.start_time;
  if (non_empty(o.end_time)) params[Field::end_time] = *o.end_time;
  if (non_empty(targeting)) params[Field::targeting] = targeting;
  // given, not non_empty, so an explicit false is sent.
  if (given(o.dynamic_creative)) params[Field::is_dynamic_creative] = *o.dynamic_creative;
  if (non_empty(o.destination_type)) params[Field::destination_type] = upper(*o.destination_type);
  if (!attribution_spec.is_null()) params[Field::attribution_spec] = attribution_spec;
  if (non_empty(o.dsa_beneficiary)) params[Field::dsa_beneficiary] = *o.dsa_beneficiary;
  if (non_empty(o.dsa_payor)) params[Field::dsa_payor] = *o.dsa_payor;
  // The earlier conflict check means only one of these two sources can supply promoted_object.
  if (non_empty(o.promoted_object_json)) {
    params[Field::promoted_object] =
        json_option(ctx, *o.promoted_object_json, "--promoted-object");
  } else if (non_empty(o.pixel_id)) {
    params[Field::promoted_object] = {
        {"pixel_id", *o.pixel_id},
        {"custom_event_type",
         non_empty(o.custom_event_type) ? upper(*o.custom_event_type) : std::string("PURCHASE")}};
  }
  if (o.incremental_attribution) params[Field::is_incremental_attribution_enabled] = true;

  // The create call sits in a lambda handed to create_and_show, with params and the account ID
  // captured by reference; o.name goes alongside it and o.fields last.
  shared::create_and_show(
      ctx, "ad set", o.name,
      [&] { return shared::account_node(ctx, ad_account_id).create_ad_set(params); }, o.fields);
}

void update(Context& ctx, const std::string& tranzo_id, const std::optional<std::string>& name,
            const std::optional<std::string>& status,
            const std::optional<std::int64_t>& daily_budget,
            const std::optional<std::int64_t>& lifetime_budget,
            const std::optional<std::int64_t>& bid_amount,
            const std::optional<std::string>& end_time) {
  // Only "given" counts here: a budget of 0 is a real change.
  if (given(daily_budget) && given(lifetime_budget)) {
    shared::fail(ctx, "Specify either --daily-budget or --lifetime-budget, not both.");
  }

  sdk::Params params = sdk::Params::object();
  if (given(name)) params[Field::name] = *name;
  if (given(status)) params[Field::status] = upper(*status);
  if (given(daily_budget)) params[Field::daily_budget] = *daily_budget;
  if (given(lifetime_budget)) params[Field::lifetime_budget] = *lifetime_budget;
  if (given(bid_amount)) params[Field::bid_amount] = *bid_amount;
  if (given(end_time)) params[Field::end_time] = *end_time;

  // params is empty only when none of the six options was given.
  if (params.empty()) {
    shared::fail(ctx,
              "No update options provided. Use --name, --status, --daily-budget, "
              "--lifetime-budget, --bid-amount, or --end-time.");
  }

  // The ID passes through text::printable before it is placed in the message; ReadBack::Quiet is
  // the read-back mode chosen for this update.
  shared::update_and_show(ctx, TRANZO, tranzo_id, params,
                          "Updated ad set " + text::printable(tranzo_id) + ".",
                          shared::ReadBack::Quiet);
}

}  // namespace orvo::commands::tranzo
