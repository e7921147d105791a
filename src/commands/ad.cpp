// Ad management commands.
#include "commands/ad.hpp"

#include <optional>

#include "cli/cli.hpp"
#include "cli/values.hpp"
#include "commands/shared/flows.hpp"
#include "commands/shared/json_option.hpp"
#include "core/text.hpp"
#include "output/output.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::ad {

namespace {

using sdk::Ad;
using sdk::Json;

using text::upper;

// Ties the noun "ad" to its field and column lists for the shared list, get and update flows.
const shared::Resource AD{"ad", AD_FIELDS, AD_COLUMNS};

// The creative is sent as an object holding creative_id, not as the bare id.
Json creative_reference(const std::string& creative_id) {
  return Json{{"creative_id", creative_id}};
}

}  // namespace

void list(Context& ctx, const std::optional<std::string>& tranzo_id, std::int64_t limit,
          const std::optional<std::string>& fields) {
  // The same limit goes to whichever listing runs.
  const sdk::Params params{{"limit", limit}};
  shared::list(ctx, AD, fields, [&](const sdk::Fields& wanted) {
    sdk::Api& api = shared::api(ctx);
    // A non-empty TRANZO_ID lists that Tranzo's ads; otherwise the configured ad account is
    // required and its ads are listed, so an empty argument falls back to the account as well.
    if (cli::non_empty(tranzo_id)) return sdk::Tranzo(*tranzo_id, api).get_ads(wanted, params);
    return shared::account_node(ctx, shared::require_ad_account(ctx)).get_ads(wanted, params);
  });
}

void get(Context& ctx, const std::string& ad_id, const std::optional<std::string>& fields) {
  shared::get(ctx, AD, ad_id, fields);
}

void create(Context& ctx, const CreateOptions& o) {
  // Resolved first, so a missing ad account fails before any option is looked at.
  const std::string& account = shared::require_ad_account(ctx);

  sdk::Params params = Json::object();
  params[Ad::Field::name] = o.name;
  params[Ad::Field::tranzo_id] = o.tranzo_id;
  params[Ad::Field::creative] = creative_reference(o.creative_id);
  // The status is sent upper-cased, whatever case it arrives in.
  params[Ad::Field::status] = upper(o.status);
  // Optional fields are added only when non-empty, so an explicit empty value is left out of the
  // request.
  if (cli::non_empty(o.conversion_domain))
    params[Ad::Field::conversion_domain] = *o.conversion_domain;
  if (cli::non_empty(o.schedule_start_time))
    params[Ad::Field::ad_schedule_start_time] = *o.schedule_start_time;
  if (cli::non_empty(o.schedule_end_time))
    params[Ad::Field::ad_schedule_end_time] = *o.schedule_end_time;

  // Both at once are refused before any request is made.
  if (cli::non_empty(o.pixel_id) && cli::non_empty(o.tracking_specs))
    shared::fail(ctx, "Use --pixel-id or --tracking-specs, not both.");
  if (cli::non_empty(o.pixel_id)) {
    // --pixel-id builds a one-entry tracking spec: action.type offsite_conversion together with
    // the pixel id under qj_pixel.
    params[Ad::Field::tracking_specs] = Json::array({Json{
        {"action.type", Json::array({"offsite_conversion"})},
        {"qj_pixel", Json::array({*o.pixel_id})},
    }});
  } else if (cli::non_empty(o.tracking_specs)) {
    // Any JSON value goes as parsed; the platform judges its shape.
    params[Ad::Field::tracking_specs] = shared::load_json_arg(
        ctx, *o.tracking_specs,
        {.flag = "--tracking-specs", .object_only = false, .files = false});
  }

  // The request runs inside create_and_show along with the noun, the chosen name and the --fields
  // selection.
  shared::create_and_show(
      ctx, "ad", o.name,
      [&] { return shared::account_node(ctx, account).create_ad(params); }, o.fields);
}

void update(Context& ctx, const std::string& ad_id, const std::optional<std::string>& name,
            const std::optional<std::string>& creative_id,
            const std::optional<std::string>& status) {
  sdk::Params params = Json::object();
  // given rather than non_empty: an explicitly empty value is still sent.
  if (cli::given(name)) params[Ad::Field::name] = *name;
  if (cli::given(creative_id)) params[Ad::Field::creative] = creative_reference(*creative_id);
  if (cli::given(status)) params[Ad::Field::status] = upper(*status);
  // With no update option the command fails before any request is made.
  if (params.empty())
    shared::fail(ctx, "No update options provided. Use --name, --creative-id, or --status.");

  shared::update_and_show(ctx, AD, ad_id, params, "Updated ad " + text::printable(ad_id) + ".",
                          shared::ReadBack::Quiet);
}

void delete_(Context& ctx, const std::string& ad_id, bool force) {
  // The delete flow, with "ad" as the noun in its question and its report.
  shared::delete_with_confirmation(ctx, ad_id, force, {.noun = "ad"});
}

namespace {

// Adds the ad group under the ads group, then its five commands; the option handles declared for
// each command are captured by value in its action and dereferenced only when the action runs,
// after parsing.
void mount(cli::Group& ads) {
  // The marker lines keep each example block exactly as written when the help page is rewrapped.
  auto& group = ads.group("ad", R"(Manage ads.

      \b
      Examples:
          orvo ads ad list
          orvo ads ad list TRANZO_ID
          orvo ads ad get 123456
          orvo ads ad create TRANZO_ID --name "My Ad" --creative-id 456789
  )");

  {
    auto& c = group.command("list", R"(List ads for an ad set, or all ads in the ad account.

        \b
        Examples:
            orvo ads ad list                  # all ads in the ad account
            orvo ads ad list TRANZO_ID         # ads for a specific ad set
            orvo ads ad list --limit 25
            orvo ads ad list --fields name,effective_status,tracking_specs
            orvo --output json ads ad list
    )");
    // An optional positional; when it is absent, list falls back to the ad account.
    auto tranzo_id = c.optional_argument("TRANZO_ID");
    // The default of 10 is shown in the help as "[default: 10]".
    auto limit = c.integer(
        {.names = "-l,--limit", .help = "Maximum number of ads to return.", .show_default = true},
        10);
    auto fields = c.text({.names = "--fields", .help = output::FIELDS_HELP});
    c.action([=](Context& ctx) { list(ctx, *tranzo_id, *limit, *fields); });
  }

  {
    auto& c = group.command("get", R"(Get details for a specific ad.

        \b
        Examples:
            orvo ads ad get 123456
            orvo ads ad get 123456 --fields name,effective_status,creative,tracking_specs
            orvo --output json ads ad get 123456
    )");
    auto ad_id = c.argument("AD_ID");
    auto fields = c.text({.names = "--fields", .help = output::FIELDS_HELP});
    c.action([=](Context& ctx) { get(ctx, *ad_id, *fields); });
  }

  {
    auto& c = group.command("create", R"(Create an ad in an ad set.

        \b
        Full create sequence (L3 -> L1, back-to-back callable). Each create
        command prints the new ID; feed it into the next step. Keep the budget
        in ONE place: campaign (CBO) OR ad set (ABO), never both.

        \b
        CBO example (budget on the campaign):
            # L3 campaign (budget here):
            orvo ads campaign create --name "Sales CBO" --objective OUTCOME_SALES \
              --daily-budget 5000
        \b
            # L2 ad set (NO budget; conversion setup):
            orvo ads tranzo create CAMPAIGN_ID --name "Purchasers US" \
              --optimization-goal OFFSITE_CONVERSIONS --billing-event IMPRESSIONS \
              --pixel-id PIXEL_ID --custom-event-type PURCHASE --targeting-countries US
        \b
            # Creative (page identity + media + copy):
            orvo ads creative create --name "Summer Sale" --image ./banner.jpg \
              --page-id PAGE_ID --body "50% off" --title "Summer Sale" \
              --link-url https://shop.example.com/summer --call-to-action SHOP_NOW
        \b
            # L1 ad (creative + conversion_domain for sales):
            orvo ads ad create TRANZO_ID --name "Summer Ad" --creative-id CREATIVE_ID \
              --conversion-domain shop.example.com

        \b
        ABO variant: omit --daily-budget on the campaign and set it on the
        ad set instead (everything else is identical).

        \b
        An ad references a creative via --creative-id. Create the creative first
        with `orvo ads creative create`. Defaults to PAUSED. For conversion
        tracking, --pixel-id auto-generates tracking specs; use --tracking-specs
        for custom JSON.

        \b
        Performant-ad guidance (Ampliva+):
          - Prefer CBO / campaign budget for liquidity unless ad-set-level control
            is required.
          - Connect first-party signals: --pixel-id (dataset) + --custom-event-type
            on the ad set, plus --conversion-domain on the ad.
          - Provide diverse creative — use DCO (`orvo ads creative create
            --images/--titles/--bodies/...`).
          - Use broad / Ampliva+ audiences and Ampliva+ placements; only narrow
            --targeting-countries when required.
          - Consider --incremental-attribution for value/conversion optimization.
    )");
    // Here the Tranzo id is a required positional.
    auto tranzo_id = c.argument("TRANZO_ID");
    auto name = c.text({.names = "--name", .help = "Name for the ad.", .required = true});
    auto creative_id = c.text(
        {.names = "--creative-id", .help = "ID of the ad creative to use.", .required = true});
    // Ads start PAUSED unless --status says otherwise.
    auto status = c.choice(
        {.names = "--status", .help = "Initial status of the ad.", .show_default = true},
        {"ACTIVE", "PAUSED"}, "PAUSED");
    auto pixel_id =
        c.text({.names = "--pixel-id", .help = "Dataset (pixel) ID for conversion tracking."});
    auto conversion_domain = c.text(
        {.names = "--conversion-domain",
         .help = "Destination domain for conversions (e.g. shop.example.com). Required by Orvo "
                 "for OUTCOME_SALES / OFFSITE_CONVERSIONS ads."});
    auto tracking_specs = c.text(
        {.names = "--tracking-specs",
         .help = "Tracking specs as raw JSON (a list). Each entry needs an action.type AND a "
                 "matching object selector, e.g. "
                 "'[{\"action.type\":[\"offsite_conversion\"],\"qj_pixel\":[\"PIXEL_ID\"]}]' — "
                 "the API rejects an action.type with no object ('Each action type must use at "
                 "least one object'). For conversion pixels prefer --pixel-id, which builds this "
                 "for you."});
    auto schedule_start_time = c.text(
        {.names = "--schedule-start-time",
         .help = "Ad-level schedule start (ISO 8601). Time-boxes when this specific ad runs, "
                 "independent of the ad set schedule. Only some campaign types allow ad-level "
                 "scheduling; if the campaign isn't eligible the API rejects it ('not eligible "
                 "to set schedules for individual ads') — set the schedule on the ad set "
                 "(--start-time/--end-time) instead."});
    auto schedule_end_time = c.text(
        {.names = "--schedule-end-time",
         .help = "Ad-level schedule end (ISO 8601). Pairs with --schedule-start-time."});
    auto fields = c.text({.names = "--fields", .help = output::FIELDS_HELP});
    c.action([=](Context& ctx) {
      // The required texts are unwrapped with value_or; the optional ones stay optionals so that
      // create can test them with non_empty.
      create(ctx, CreateOptions{
                      .tranzo_id = *tranzo_id,
                      .name = name->value_or(""),
                      .creative_id = creative_id->value_or(""),
                      .status = *status,
                      .pixel_id = *pixel_id,
                      .conversion_domain = *conversion_domain,
                      .tracking_specs = *tracking_specs,
                      .schedule_start_time = *schedule_start_time,
                      .schedule_end_time = *schedule_end_time,
                      .fields = *fields,
                  });
    });
  }

  {
    auto& c = group.command("update", R"(Update an ad.

        \b
        Examples:
            orvo ads ad update 123456 --name "New Name"
            orvo ads ad update 123456 --creative-id 789012
            orvo ads ad update 123456 --status ACTIVE
    )");
    auto ad_id = c.argument("AD_ID");
    auto name = c.text({.names = "--name", .help = "New name for the ad."});
    auto creative_id = c.text({.names = "--creative-id", .help = "New creative ID for the ad."});
    // No default, so the status stays absent unless given; only update also allows ARCHIVED.
    auto status = c.choice({.names = "--status", .help = "New status for the ad."},
                           {"ACTIVE", "PAUSED", "ARCHIVED"});
    c.action([=](Context& ctx) { update(ctx, *ad_id, *name, *creative_id, *status); });
  }

  {
    auto& c = group.command("delete", R"(Delete an ad.

        \b
        Examples:
            orvo ads ad delete 123456
            orvo ads ad delete 123456 --force

        \b
        You will be prompted to confirm unless --force is used.
    )");
    auto ad_id = c.argument("AD_ID");
    // Skips the confirmation question, while the object's name is still read first.
    auto force = c.flag({.names = "-f,--force", .help = "Skip confirmation prompt."});
    c.action([=](Context& ctx) { delete_(ctx, *ad_id, *force); });
  }
}

}  // namespace

// A namespace-scope object built during static initialization, handing "ad" and mount to
// cli::Registration.
static const cli::Registration registration{"ad", &mount};

}  // namespace orvo::commands::ad
