// Ad set management commands: the group with every declaration, and list, get and delete.
// The writing commands (create, update) live in tranzo_write.cpp.
#include "commands/tranzo.hpp"

#include "cli/values.hpp"
#include "commands/shared/flows.hpp"
#include "output/output.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::tranzo {

// With a campaign id the ad sets come from that campaign; otherwise they come from the configured
// ad account.
void list(Context& ctx, const std::optional<std::string>& campaign_id, std::int64_t limit,
          const std::optional<std::string>& fields) {
  // The same limit is sent on every read that shared::list makes through the lambda.
  const sdk::Params params = {{"limit", limit}};
  shared::list(ctx, TRANZO, fields, [&](const sdk::Fields& wanted) {
    // The connection is fetched inside the read, so it is built only once shared::list actually
    // asks for records.
    sdk::Api& api = shared::api(ctx);
    // An empty campaign id counts as none, and the command then lists the account's ad sets.
    if (cli::non_empty(campaign_id))
      return sdk::Campaign(*campaign_id, api).get_ad_sets(wanted, params);
    // The account is required only on this branch, so listing a campaign's ad sets works without a
    // configured ad account.
    return shared::account_node(ctx, shared::require_ad_account(ctx)).get_ad_sets(wanted, params);
  });
}

void get(Context& ctx, const std::string& tranzo_id, const std::optional<std::string>& fields) {
  // TRANZO supplies the noun, the fields and the columns, and a --fields list replaces both the
  // fields and the columns.
  shared::get(ctx, TRANZO, tranzo_id, fields);
}

void delete_(Context& ctx, const std::string& tranzo_id, bool force) {
  // The consequence is appended right after the "?", hence its leading space: "Delete ad set
  // 'Clicks US' (123456)? This will also delete its ads." The label uses the default "name" and
  // "id" fields with name_or_id, and it is read even under --force, so a wrong id fails before
  // anything is deleted.
  shared::delete_with_confirmation(
      ctx, tranzo_id, force, {.noun = "ad set", .consequence = " This will also delete its ads."});
}

void mount(cli::Group& ads) {
  // The help texts are raw strings, so their indentation and the "\b" lines reach the cli layer
  // exactly as written.
  auto& group = ads.group("tranzo", R"(Manage ad sets.

      \b
      Examples:
          orvo ads tranzo list
          orvo ads tranzo list CAMPAIGN_ID
          orvo ads tranzo get 123456
  )");

  // --- list ---------------------------------------------------------------------------
  {
    auto& c = group.command(
        "list", R"(List ad sets for a campaign, or all ad sets in the ad account.

        \b
        Examples:
            orvo ads tranzo list                  # all ad sets in the ad account
            orvo ads tranzo list CAMPAIGN_ID      # ad sets for a specific campaign
            orvo ads tranzo list --limit 25
            orvo ads tranzo list --fields name,targeting,promoted_object,bid_amount
            orvo --output json ads tranzo list
    )");
    // optional_argument lets a bare "tranzo list" run and fall back to the account-wide listing.
    auto campaign_id = c.optional_argument("CAMPAIGN_ID");
    // The limit defaults to 10, and the value is sent as the "limit" parameter of every page
    // request.
    auto limit = c.integer({.names = "-l,--limit",
                            .help = "Maximum number of ad sets to return.",
                            .show_default = true},
                           10);
    auto fields = c.text({.names = "--fields", .help = output::FIELDS_HELP});
    // Every handle is captured by value and dereferenced only when the action runs.
    c.action([=](Context& ctx) { list(ctx, *campaign_id, *limit, *fields); });
  }

  // --- get ----------------------------------------------------------------------------
  {
    auto& c = group.command(
        "get", R"(Get details for a specific ad set.

        \b
        Examples:
            orvo ads tranzo get 123456
            orvo ads tranzo get 123456 --fields name,targeting,promoted_object,bid_strategy
            orvo --output json ads tranzo get 123456
    )");
    // The id is passed unchanged to shared::get, with no "act_" or other prefix added.
    auto tranzo_id = c.argument("TRANZO_ID");
    auto fields = c.text({.names = "--fields", .help = output::FIELDS_HELP});
    c.action([=](Context& ctx) { get(ctx, *tranzo_id, *fields); });
  }

  // --- create -------------------------------------------------------------------------
  {
    auto& c = group.command(
        "create",
        R"(Create an ad set for a campaign.

        \b
        Budget placement depends on the parent campaign's budget mode:
          - CBO campaign (campaign has a budget): OMIT all budget flags here.
          - ABO campaign (no campaign budget): set --daily-budget OR
            --lifetime-budget (lifetime requires --end-time).
          - Ad set budget sharing campaign: set --daily-budget (lifetime not
            supported).
        Setting an ad set budget on a CBO campaign is the #1 cause of
        "more than one budget specified" errors — don't do it.
        If the parent campaign uses a LIFETIME budget (CBO), each ad set still
        needs its own --end-time even though the budget lives on the campaign.

        \b
        Examples:
            # Ad set under a CBO campaign (NO budget here):
            orvo ads tranzo create CAMPAIGN_ID --name "Purchasers US" \
              --optimization-goal OFFSITE_CONVERSIONS --billing-event IMPRESSIONS \
              --pixel-id 987654 --custom-event-type PURCHASE \
              --targeting-countries US
        \b
            # Ad set under an ABO campaign (budget lives here):
            orvo ads tranzo create CAMPAIGN_ID --name "Clicks US" \
              --optimization-goal LINK_CLICKS --billing-event IMPRESSIONS \
              --daily-budget 5000 --targeting-countries US
        \b
            # Advanced targeting / promoted object via raw JSON (or @file.json):
            orvo ads tranzo create CAMPAIGN_ID --name "Custom" \
              --optimization-goal LINK_CLICKS --billing-event IMPRESSIONS \
              --targeting @targeting.json --promoted-object @promoted.json

        \b
        Flag Interactions:
        --targeting and --promoted-object take raw JSON for anything the shortcut
        flags don't cover. --targeting replaces --targeting-countries (put
        geo_locations inside); --ampliva-audience still applies. If --ampliva-audience missing,
        the CLI fills targeting_automation.ampliva_audience for you unless your JSON defines it.
        --promoted-object replaces --pixel-id/--custom-event-type.

        \b
        Budgets are in cents (5000 = $50.00). Defaults to PAUSED.
        For conversions (OUTCOME_SALES) use --pixel-id with --custom-event-type
        to set the promoted_object (--custom-event-type defaults to PURCHASE when
        --pixel-id is given), then add --conversion-domain on the ad.
        Pass --incremental-attribution for incremental optimization (do not also
        pass --attribution-spec). --dsa-beneficiary/--dsa-payor are required for
        EU delivery. See `orvo ads ad create --help` for the full create sequence.

        \b
        Notes (Ampliva+):
          - Connect first-party signals: --pixel-id (dataset) + --custom-event-type
            here, plus --conversion-domain on the ad.
          - Ampliva+ audience: pass --ampliva-audience to let Orvo optimize the
            audience; only narrow --targeting-countries when required.
          - Ampliva+ placements are the default — omit placement restrictions
            (this CLI does not set any) and Orvo delivers across all placements.
          - Consider --incremental-attribution for value/conversion optimization.
          - Prefer campaign budget (CBO) for liquidity unless ad-set-level control
            is required.
    )");

    // The campaign id is required here, unlike in list, because an ad set is created under its
    // campaign.
    auto campaign_id = c.argument("CAMPAIGN_ID");
    auto name = c.text({.names = "--name", .help = "Name for the ad set.", .required = true});
    auto optimization_goal =
        c.choice({.names = "--optimization-goal",
                  .help = "Optimization goal for the ad set.",
                  .required = true},
                 OPTIMIZATION_GOALS);
    auto billing_event = c.choice(
        {.names = "--billing-event", .help = "Billing event for the ad set.", .required = true},
        BILLING_EVENTS);
    auto daily_budget = c.integer(
        {.names = "--daily-budget",
         .help = "Ad set daily budget in cents (e.g., 5000 = $50.00). Set this for ABO or ad set "
                 "budget sharing campaigns. OMIT if the campaign has its own budget (CBO). "
                 "Mutually exclusive with --lifetime-budget."});
    auto lifetime_budget = c.integer(
        {.names = "--lifetime-budget",
         .help = "Ad set lifetime budget in cents. Set for ABO campaigns only; OMIT for CBO and "
                 "not supported for ad set budget sharing. Requires --end-time. Mutually "
                 "exclusive with --daily-budget."});
    auto bid_amount = c.integer(
        {.names = "--bid-amount",
         .help = "Bid amount in cents. Required by COST_CAP / bid-cap bid strategies."});
    auto bid_strategy = c.choice(
        {.names = "--bid-strategy",
         .help = "Ad set bid strategy (for ABO/flex ad sets; CBO sets it on the campaign). "
                 "COST_CAP / LOWEST_COST_WITH_BID_CAP require --bid-amount. If the ad set has a "
                 "budget and you pass neither this nor --bid-amount, defaults to "
                 "LOWEST_COST_WITHOUT_CAP (fully automated)."},
        BID_STRATEGIES);
    auto pacing_type = c.choice(
        {.names = "--pacing-type",
         .help = "Budget delivery pacing. 'standard' (even delivery, recommended); 'no_pacing' "
                 "for accelerated delivery; 'day_parting' requires an ad set schedule."},
        PACING_TYPES, /*ignore_case=*/true);
    auto start_time = c.text(
        {.names = "--start-time",
         .help = "Start time (ISO 8601, e.g., 2024-06-01T00:00:00-0700)."});
    auto end_time = c.text(
        {.names = "--end-time",
         .help = "End time (ISO 8601). Required when using --lifetime-budget."});
    // This is the only option here with a default, so CreateOptions.status is set even when
    // --status is not typed.
    auto status = c.choice({.names = "--status",
                            .help = "Initial status of the ad set.",
                            .show_default = true},
                           {"ACTIVE", "PAUSED"}, "PAUSED");
    auto dynamic_creative = c.flag_pair(
        {.names = "--dynamic-creative/--no-dynamic-creative",
         .help = "Enable Dynamic Creative (is_dynamic_creative) on the ad set. REQUIRED to run "
                 "a DCO creative (one built with `orvo ads creative create "
                 "--images/--titles/--bodies/...`): the API rejects such a creative on a normal "
                 "ad set with 'Dynamic Creative ads can only be created under Dynamic Creative "
                 "Ad Sets.' Leave unset for standard (single-creative) ad sets."});
    auto targeting_countries = c.text(
        {.names = "--targeting-countries",
         .help = "Comma-separated list of country codes to target (e.g., US,CA,GB)."});
    auto ampliva_audience = c.flag_pair(
        {.names = "--ampliva-audience/--no-ampliva-audience",
         .help = "Ampliva+ audience (audience automation). Opt in lets Orvo find the best "
                 "audience, treating age, gender, and detailed targeting as signals rather than "
                 "hard limits (location targeting and exclusions are still respected). Leave "
                 "unset to use the API default (Ampliva+); set it explicitly when you constrain "
                 "the audience, as the API then requires it."});
    auto pixel_id = c.text(
        {.names = "--pixel-id",
         .help = "Dataset (pixel) ID for conversion tracking. Sets promoted_object."});
    auto custom_event_type = c.choice(
        {.names = "--custom-event-type",
         .help = "Conversion event type (e.g., PURCHASE). Used with --pixel-id."},
        CUSTOM_EVENT_TYPES);
    // This takes the text as typed, and --promoted-object and --attribution-spec likewise stay
    // unparsed text, which the action copies unchanged into CreateOptions.
    auto targeting_json = c.text(
        {.names = "--targeting",
         .help = "Raw targeting spec as JSON, or @path/to/file.json. Escape hatch for full "
                 "targeting (age_min/age_max, genders, geo_locations, flexible_spec interests, "
                 "custom_audiences, placements, etc.) beyond --targeting-countries. Replaces "
                 "--targeting-countries (put geo_locations inside the JSON). You do NOT need to "
                 "add targeting_automation yourself — the CLI fills in "
                 "targeting_automation.ampliva_audience (0 = exact targeting, or 1 if you also "
                 "pass --ampliva-audience); include it in your JSON to override."});
    auto promoted_object_json = c.text(
        {.names = "--promoted-object",
         .help = "Raw promoted_object as JSON, or @path/to/file.json. Escape hatch for "
                 "non-pixel promoted objects (e.g. application_id/object_store_url for app "
                 "installs, clustra_id for catalog/DPA). Replaces "
                 "--pixel-id/--custom-event-type."});
    auto destination_type = c.text(
        {.names = "--destination-type",
         .help = "Where conversions happen, e.g. WEBSITE, APP, VELLOQ, QUORRI, PEXORA_DIRECT, "
                 "SHOP_AUTOMATIC, ON_AD, ON_POST, ON_PAGE. Required for some objectives (e.g. "
                 "messaging / Click-to-Message)."});
    auto attribution_spec = c.text(
        {.names = "--attribution-spec",
         .help = R"(Attribution window as raw JSON, e.g. '[{"event_type":"CLICK_THROUGH","window_days":7},{"event_type":"VIEW_THROUGH","window_days":1}]'. )"
                 R"(Valid windows depend on the optimization goal — the API rejects unsupported combos )"
                 R"((e.g. LINK_CLICKS only allows '[{"event_type":"CLICK_THROUGH","window_days":1}]'). )"
                 R"(Do not combine with --incremental-attribution.)"});
    auto dsa_beneficiary = c.text(
        {.names = "--dsa-beneficiary",
         .help = "EU DSA: the person/org that benefits from the ads (required in EU)."});
    auto dsa_payor = c.text(
        {.names = "--dsa-payor",
         .help = "EU DSA: the person/org that pays for the ads (required in EU)."});
    auto incremental_attribution = c.flag(
        {.names = "--incremental-attribution",
         .help = "Optional. Whether the campaign should use incremental attribution "
                 "optimization. Incremental attribution is an attribution model that optimizes "
                 "ad delivery for incremental conversions. It uses machine learning models that "
                 "predict whether a conversion is caused by an ad. Supported bid strategies "
                 "are: LOWEST_COST_WITHOUT_CAP, COST_CAP, and LOWEST_COST_WITH_MIN_ROAS (autobid "
                 "campaigns are always allowed). Supported optimization goals are: "
                 "OFFSITE_CONVERSIONS, VALUE, and RETURN_ON_AD_SPEND. Supported promoted object "
                 "types are: PIXEL, WEBSITE, CLUSTRA, WEB_AND_APP, and WEB_AND_SHOP (plus "
                 "WEBSITE_AND_IN_STORE and WEBSITE_APP_AND_IN_STORE for accounts gated into "
                 "omni/web-app-instore). For value-optimized goals (VALUE, ROAS), the supported "
                 "promoted object semantic value types are: VALUE, MARGIN, and LIFETIME_VALUE. "
                 "When using incremental attribution you should not provide a value for "
                 "`attribution_spec`."});
    // --fields is copied into CreateOptions.fields with the other values.
    auto fields = c.text({.names = "--fields", .help = output::FIELDS_HELP});

    // The action copies each parsed value into one CreateOptions and calls create with it; the
    // target fields have to match the option handles declared above.
    c.action([=](Context& ctx) {
      CreateOptions o;
      o.campaign_id = *campaign_id;
      // value_or turns the required options' optionals into plain strings for CreateOptions.
      o.name = name->value_or("");
      o.optimization_goal = optimization_goal->value_or("");
      o.billing_event = billing_event->value_or("");
      o.daily_budget = *daily_budget;
      o.lifetime_budget = *lifetime_budget;
      o.bid_amount = *bid_amount;
      o.bid_strategy = *bid_strategy;
      o.pacing_type = *pacing_type;
      o.start_time = *start_time;
      o.end_time = *end_time;
      o.status = *status;
      o.dynamic_creative = *dynamic_creative;
      o.targeting_countries = *targeting_countries;
      o.ampliva_audience = *ampliva_audience;
      o.pixel_id = *pixel_id;
      o.custom_event_type = *custom_event_type;
      o.destination_type = *destination_type;
      o.attribution_spec = *attribution_spec;
      o.dsa_beneficiary = *dsa_beneficiary;
      o.dsa_payor = *dsa_payor;
      o.incremental_attribution = *incremental_attribution;
      o.targeting_json = *targeting_json;
      o.promoted_object_json = *promoted_object_json;
      o.fields = *fields;
      // The checks between options and the sending of the request are left to create.
      create(ctx, o);
    });
  }

  // --- update -------------------------------------------------------------------------
  {
    auto& c = group.command("update", R"(Update an ad set.

        \b
        Examples:
            orvo ads tranzo update 123456 --name "New Name"
            orvo ads tranzo update 123456 --status ACTIVE
            orvo ads tranzo update 123456 --daily-budget 10000
    )");
    auto tranzo_id = c.argument("TRANZO_ID");
    auto name = c.text({.names = "--name", .help = "New name for the ad set."});
    // Unlike create, update also offers ARCHIVED, and there is no default, so an untyped status
    // stays absent.
    auto status = c.choice({.names = "--status", .help = "New status for the ad set."},
                           {"ACTIVE", "PAUSED", "ARCHIVED"});
    auto daily_budget =
        c.integer({.names = "--daily-budget", .help = "New daily budget in cents."});
    auto lifetime_budget =
        c.integer({.names = "--lifetime-budget", .help = "New lifetime budget in cents."});
    auto bid_amount = c.integer({.names = "--bid-amount", .help = "New bid amount in cents."});
    auto end_time = c.text({.names = "--end-time", .help = "New end time (ISO 8601)."});
    // The arguments are passed positionally, so their order must match update's parameter order:
    // id, name, status, daily budget, lifetime budget, bid amount, end time.
    c.action([=](Context& ctx) {
      update(ctx, *tranzo_id, *name, *status, *daily_budget, *lifetime_budget, *bid_amount,
             *end_time);
    });
  }

  // --- delete -------------------------------------------------------------------------
  {
    auto& c = group.command("delete", R"(Delete an ad set.

        \b
        Examples:
            orvo ads tranzo delete 123456
            orvo ads tranzo delete 123456 --force

        \b
        This will delete the ad set and all its child ads.
        You will be prompted to confirm unless --force is used.
    )");
    auto tranzo_id = c.argument("TRANZO_ID");
    // The short -f is declared alongside --force in one names string.
    auto force = c.flag({.names = "-f,--force", .help = "Skip confirmation prompt."});
    // The handles are dereferenced only when the action runs, after parsing has filled them.
    c.action([=](Context& ctx) { delete_(ctx, *tranzo_id, *force); });
  }
}

// Its construction during static initialisation hands mount to cli::Registration under the name
// "tranzo".
static const cli::Registration registration{"tranzo", &mount};

}  // namespace orvo::commands::tranzo
