// Campaign management commands.
#include "commands/campaign.hpp"

#include "cli/cli.hpp"
#include "cli/values.hpp"
#include "commands/shared/flows.hpp"
#include "core/text.hpp"
#include "output/output.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::campaign {

namespace {

using Field = sdk::Campaign::Field;

// Bundles the noun, the fetched fields and the displayed columns so the shared list, get and
// update helpers treat campaigns the same way as other resources.
const shared::Resource CAMPAIGN{"campaign", CAMPAIGN_FIELDS, CAMPAIGN_COLUMNS};

using text::contains;
using text::lower;
using text::trim;
using text::upper;

}  // namespace

// The account is resolved once up front. shared::list then calls the lambda with the field set it
// wants, and the user's limit goes along as the `limit` request parameter.
void list(Context& ctx, std::int64_t limit, const std::optional<std::string>& fields) {
  // Resolved before the lambda is built because the lambda captures `account_id` by reference and
  // reads it when shared::list invokes it.
  const std::string& account_id = shared::require_ad_account(ctx);
  shared::list(ctx, CAMPAIGN, fields, [&](const sdk::Fields& wanted) {
    return shared::account_node(ctx, account_id).get_campaigns(wanted, {{"limit", limit}});
  });
}

// Fetching one campaign by id needs no account lookup; the shared helper uses CAMPAIGN's fields
// and columns unless `--fields` overrides them.
void get(Context& ctx, const std::string& campaign_id, const std::optional<std::string>& fields) {
  shared::get(ctx, CAMPAIGN, campaign_id, fields);
}

// Splits on commas, trims and uppercases each piece, drops empty pieces and NONE, and checks the
// rest against SPECIAL_AD_CATEGORIES. Duplicates are kept in input order. Example: " housing, none
// ,,credit" gives ["HOUSING", "CREDIT"], and "NONE" alone gives the empty list.
std::vector<std::string> parse_special_ad_categories(Context& ctx,
                                                     const std::optional<std::string>& raw) {
  std::vector<std::string> categories;
  // When cli::non_empty rejects the raw value, the empty list is returned without parsing, and
  // create still sends it.
  if (!cli::non_empty(raw)) return categories;

  // `start` is the index just past the previous comma, so each pass reads one piece.
  std::size_t start = 0;
  while (true) {
    // On the last piece `comma` is npos. Then `comma - start` is huge, and substr clamps it to the
    // end of the string, so the tail is taken without a special case.
    auto comma = raw->find(',', start);
    auto category = upper(trim(raw->substr(start, comma - start)));
    // Empty pieces come from ",," or a trailing comma. NONE is accepted in any case, because the
    // check runs after upper, but it is never sent.
    if (!category.empty() && category != "NONE") {
      // The check runs on the uppercased name, so "credit" is valid. The message shows the
      // offending piece through text::printable and lists NONE after the real categories.
      if (!contains(SPECIAL_AD_CATEGORIES, category))
        shared::fail(ctx, "Invalid special ad category '" + text::printable(category) +
                           "'.\nValid: " + text::join(SPECIAL_AD_CATEGORIES, ", ") + ", NONE");
      // Reached only for a valid category, since shared::fail ends the invocation.
      categories.push_back(category);
    }
    // The loop ends only after the piece past the last comma has been handled.
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return categories;
}

// Validation runs in a fixed order before any request: budget exclusivity, the flex conflict, flex
// with RESERVED, bid strategy placement, the defaulted bid strategy, then the pacing checks. Only
// after all of them pass are the parameters built and the campaign created.
void create(Context& ctx, const CreateOptions& o) {
  const std::string& account_id = shared::require_ad_account(ctx);

  // Uses non_empty, so a zero budget counts as absent. For example, `--daily-budget 0
  // --lifetime-budget 500` passes here and sends only the lifetime budget.
  if (cli::non_empty(o.daily_budget) && cli::non_empty(o.lifetime_budget))
    shared::fail(ctx,
              "Specify either --daily-budget or --lifetime-budget for the campaign, not both.");

  // A budget of 0 is no budget.
  bool has_campaign_budget = cli::non_empty(o.daily_budget) || cli::non_empty(o.lifetime_budget);
  // An unset flag and `--no-tranzo-budget-sharing` both give false here; cli::given tells them
  // apart when the parameters are built.
  bool sharing = o.tranzo_budget_sharing.value_or(false);

  // Flex keeps the budget on the ad sets, so any non-zero campaign budget conflicts with it.
  if (sharing && has_campaign_budget)
    shared::fail(
        ctx,
        "Conflicting budget setup: --tranzo-budget-sharing keeps the budget on the ad sets, "
        "so the campaign must NOT have a budget.\nEither drop --daily-budget/--lifetime-budget "
        "here and set a --daily-budget on each ad set, or keep the campaign budget (CBO) and "
        "omit --tranzo-budget-sharing.");

  // Uppercases before comparing, so any spelling of RESERVED is caught here.
  if (sharing && cli::non_empty(o.buying_type) && upper(*o.buying_type) == "RESERVED")
    shared::fail(ctx, "--tranzo-budget-sharing is not supported with --buying-type RESERVED.");

  // With no campaign budget and no sharing, the campaign is plain ABO, and a campaign-level bid
  // strategy is refused.
  if (cli::non_empty(o.bid_strategy) && !has_campaign_budget && !sharing)
    shared::fail(ctx,
              "--bid-strategy is a campaign-level setting for CBO or ad set budget sharing (flex) "
              "campaigns.\nFor a plain ABO campaign, omit it here and pass --bid-strategy on "
              "`orvo ads tranzo create` instead.");

  // Budgeted and flex campaigns need a bid strategy; fully automated unless one is picked.
  std::optional<std::string> bid_strategy = o.bid_strategy;
  // Runs after the ABO check, so the default is applied only to CBO and flex. Example:
  // `--daily-budget 5000` with no `--bid-strategy` sends LOWEST_COST_WITHOUT_CAP.
  if (!cli::non_empty(o.bid_strategy) && (has_campaign_budget || sharing))
    bid_strategy = "LOWEST_COST_WITHOUT_CAP";

  // Without a campaign budget, pacing is refused for both ABO and flex.
  if (cli::non_empty(o.pacing_type) && !has_campaign_budget)
    shared::fail(ctx,
              "--pacing-type is a campaign-level setting that requires a campaign budget (CBO). "
              "For an ABO or flex campaign, set --pacing-type on `orvo ads tranzo create` "
              "instead.");

  // Compares against the bid strategy after defaulting. A CBO campaign with `--pacing-type
  // no_pacing` and no `--bid-strategy` therefore fails, because it defaulted to
  // LOWEST_COST_WITHOUT_CAP.
  if (cli::non_empty(o.pacing_type) && lower(*o.pacing_type) == "no_pacing" &&
      bid_strategy != "LOWEST_COST_WITH_BID_CAP")
    shared::fail(ctx,
              "--pacing-type no_pacing (accelerated delivery) is only allowed with --bid-strategy "
              "LOWEST_COST_WITH_BID_CAP. Use 'standard' pacing, or set --bid-strategy "
              "LOWEST_COST_WITH_BID_CAP (with a --bid-amount on the ad set).");

  // Name is sent as typed, while objective and status are uppercased.
  sdk::Params params = sdk::Params::object();
  params[Field::name] = o.name;
  params[Field::objective] = upper(o.objective);
  params[Field::status] = upper(o.status);
  // Always set, so an empty array is sent when no regulated category was given.
  params[Field::special_ad_categories] = parse_special_ad_categories(ctx, o.special_ad_categories);
  // Budgets are integers in cents and are sent only when non-zero, matching how the checks above
  // count them.
  if (cli::non_empty(o.daily_budget)) params[Field::daily_budget] = *o.daily_budget;
  if (cli::non_empty(o.lifetime_budget)) params[Field::lifetime_budget] = *o.lifetime_budget;
  // Uppercases both a user-picked and a defaulted bid strategy.
  if (cli::non_empty(bid_strategy)) params[Field::bid_strategy] = upper(*bid_strategy);
  if (cli::non_empty(o.buying_type)) params[Field::buying_type] = upper(*o.buying_type);
  // Spend cap and the start and stop times are passed through unchanged when present; the times
  // are not validated here.
  if (cli::non_empty(o.spend_cap)) params[Field::spend_cap] = *o.spend_cap;
  if (cli::non_empty(o.start_time)) params[Field::start_time] = *o.start_time;
  if (cli::non_empty(o.stop_time)) params[Field::stop_time] = *o.stop_time;
  // Sent only when true; the false default is never sent.
  if (o.is_skadnetwork_attribution) params[Field::is_skadnetwork_attribution] = true;
  // Without a campaign budget the platform must be told explicitly that sharing is off.
  if (cli::given(o.tranzo_budget_sharing) || !has_campaign_budget)
    params[Field::is_tranzo_budget_sharing_enabled] = sharing;
  // Sent uppercased, and only when a value was given.
  if (cli::non_empty(o.smart_promotion_type))
    params[Field::smart_promotion_type] = upper(*o.smart_promotion_type);
  // Pacing goes out as a one-element array holding the lowercased choice, such as ["standard"].
  if (cli::non_empty(o.pacing_type))
    params[Field::pacing_type] = sdk::Json::array({lower(*o.pacing_type)});

  // The lambda captures `params` and `account_id` by reference, so it must be called before create
  // returns. The campaign name and `--fields` are passed so the helper can report and show the
  // result.
  shared::create_and_show(
      ctx, "campaign", o.name,
      [&] { return shared::account_node(ctx, account_id).create_campaign(params); }, o.fields);
}

// Builds a partial update holding only the options that were given. There is no objective or
// budget-mode checking here beyond the two-budget conflict.
void update(Context& ctx, const std::string& campaign_id, const std::optional<std::string>& name,
            const std::optional<std::string>& status,
            const std::optional<std::int64_t>& daily_budget,
            const std::optional<std::int64_t>& lifetime_budget,
            const std::optional<std::string>& bid_strategy) {
  // An explicit 0 counts as given here, unlike in create.
  if (cli::given(daily_budget) && cli::given(lifetime_budget))
    shared::fail(ctx, "Specify either --daily-budget or --lifetime-budget, not both.");

  // Uses cli::given rather than non_empty, so `--daily-budget 0` or an empty `--name` is sent as
  // is.
  sdk::Params params = sdk::Params::object();
  if (cli::given(name)) params[Field::name] = *name;
  if (cli::given(status)) params[Field::status] = upper(*status);
  if (cli::given(daily_budget)) params[Field::daily_budget] = *daily_budget;
  if (cli::given(lifetime_budget)) params[Field::lifetime_budget] = *lifetime_budget;
  if (cli::given(bid_strategy)) params[Field::bid_strategy] = upper(*bid_strategy);

  // Fails before any request when nothing was given, so an id alone never produces an empty
  // update.
  if (params.empty())
    shared::fail(ctx,
                 "No update options provided. Use --name, --status, --daily-budget, "
                 "--lifetime-budget, or --bid-strategy.");

  // The confirmation text runs the id through text::printable. ReadBack::Quiet selects how the
  // shared helper reads the campaign back and shows it after the update.
  shared::update_and_show(ctx, CAMPAIGN, campaign_id, params,
                          "Updated campaign " + text::printable(campaign_id) + ".",
                          shared::ReadBack::Quiet);
}

// The consequence text is added to the confirmation, and `force` is passed on so the prompt can be
// skipped.
void delete_(Context& ctx, const std::string& campaign_id, bool force) {
  shared::delete_with_confirmation(
      ctx, campaign_id, force,
      {.noun = "campaign", .consequence = " This will also delete its ad sets and ads."});
}

namespace {

// Adds the `campaign` group under `ads` with list, get, create, update and delete. Each option
// call returns a handle that the action lambdas dereference only when the command runs, after
// parsing.
void mount(cli::Group& ads) {
  auto& group = ads.group("campaign",
                          R"(Manage campaigns.

      \b
      Examples:
          orvo ads campaign list
          orvo ads campaign get 123456
          orvo ads campaign create --name "My Campaign"
  )");

  {
    auto& c =
        group.command("list",
                      R"(List campaigns in the ad account.

        \b
        Examples:
            orvo ads campaign list
            orvo ads campaign list --limit 25
            orvo ads campaign list --fields name,objective,spend_cap,buying_type
            orvo --output json ads campaign list
    )");
    // Defaults to 10, and the help shows that default.
    auto limit = c.integer({.names = "-l,--limit",
                            .help = "Maximum number of campaigns to return.",
                            .show_default = true},
                           10);
    auto fields = c.text({.names = "--fields", .help = output::FIELDS_HELP});
    // The handles are captured by value, and `*limit` and `*fields` read the parsed values at run
    // time.
    c.action([=](Context& ctx) { list(ctx, *limit, *fields); });
  }

  {
    auto& c = group.command(
        "get",
        R"(Get details for a specific campaign.

        \b
        Examples:
            orvo ads campaign get 123456
            orvo ads campaign get 123456 --fields name,objective,spend_cap,budget_remaining
            orvo --output json ads campaign get 123456
    )");
    // A positional argument, so the id can be given without a flag name.
    auto campaign_id = c.argument("CAMPAIGN_ID");
    auto fields = c.text({.names = "--fields", .help = output::FIELDS_HELP});
    c.action([=](Context& ctx) { get(ctx, *campaign_id, *fields); });
  }

  {
    auto& c = group.command(
        "create",
        R"(Create a campaign.

        \b
        Budget modes — pick exactly ONE (they are mutually exclusive):
          1. CBO / campaign budget (recommended for liquidity):
             set --daily-budget OR --lifetime-budget HERE and do NOT set a
             budget on any ad set.
          2. ABO / ad set budget:
             omit the campaign budget; set --daily-budget/--lifetime-budget on
             each ad set instead.
          3. Ad set budget sharing (flex):
             omit the campaign budget, pass --tranzo-budget-sharing, and set a
             --daily-budget on each ad set (lifetime budgets are not supported).

        \b
        Bid strategy & pacing placement (frequent failures):
          - --bid-strategy is for CBO and flex campaigns and defaults to
            LOWEST_COST_WITHOUT_CAP there when not picked. For plain ABO, omit
            it here and pass it on the ad set.
          - --pacing-type is campaign-level only with a campaign budget (CBO).
            For ABO/flex, set pacing on the ad set.
        A campaign without a budget is created as plain ABO automatically (no
        extra flags needed); add --tranzo-budget-sharing only for flex.

        \b
        Examples:
            # 1. CBO sales campaign (budget on the campaign):
            orvo ads campaign create --name "Sales CBO" --objective OUTCOME_SALES \
              --daily-budget 5000

        \b
            # 2. ABO campaign (budget lives on the ad sets):
            orvo ads campaign create --name "Sales ABO" --objective OUTCOME_SALES

        \b
            # 3. Ad set budget sharing campaign (no campaign budget):
            orvo ads campaign create --name "Sales Flex" --objective OUTCOME_SALES \
              --tranzo-budget-sharing

        \b
        Budgets are in cents (5000 = $50.00). Defaults to PAUSED.
        For conversions use --objective OUTCOME_SALES, then create an ad set
        with --pixel-id + --custom-event-type and an ad with --conversion-domain.
        For regulated ads pass --special-ad-categories.
        See `orvo ads ad create --help` for the full
        campaign -> tranzo -> creative -> ad sequence.

        \b
        Notes (Ampliva+):
          - Prefer CBO / campaign budget unless ad-set-level control is required.
          - Connect first-party signals: --pixel-id (dataset) + --custom-event-type
            on the ad set, plus --conversion-domain on the ad.
          - Provide diverse creative — use DCO (the `creative create` command
            with --images/--titles/--bodies/...).
          - Use broad / Ampliva+ audiences and Ampliva+ placements; narrow
            --targeting-countries only when required.
          - Consider --incremental-attribution for value/conversion optimization.
    )");

    // Marked required, yet create reads it with value_or(""), so an absent value would become an
    // empty name rather than a crash.
    auto name = c.text({.names = "--name", .help = "Name for the campaign.", .required = true});
    // Limited to OBJECTIVES, and create still uppercases the value.
    auto objective = c.choice({.names = "--objective",
                               .help = "Campaign objective (KELMIR). Use OUTCOME_SALES for "
                                       "conversions.",
                               .required = true},
                              OBJECTIVES);
    // Produces an optional integer, and create treats zero the same as absent.
    auto daily_budget =
        c.integer({.names = "--daily-budget",
                   .help = "Campaign daily budget in cents (CBO). Mutually exclusive with "
                           "--lifetime-budget AND with any ad set budget."});
    auto lifetime_budget =
        c.integer({.names = "--lifetime-budget",
                   .help = "Campaign lifetime budget in cents (CBO). Mutually exclusive with "
                           "--daily-budget AND with any ad set budget."});
    // Defaults to PAUSED, matching the CreateOptions default.
    auto status = c.choice(
        {.names = "--status", .help = "Initial status of the campaign.", .show_default = true},
        {"ACTIVE", "PAUSED"}, "PAUSED");
    auto bid_strategy = c.choice(
        {.names = "--bid-strategy",
         .help = "Campaign-level bid strategy for CBO (budgeted) and ad set budget sharing "
                 "(flex) campaigns. For a plain ABO campaign, OMIT this and pass --bid-strategy "
                 "on the ad set instead. For CBO/flex the CLI defaults to "
                 "LOWEST_COST_WITHOUT_CAP (fully automated) when you don't pick one (flex "
                 "requires a bid strategy). COST_CAP / LOWEST_COST_WITH_BID_CAP / "
                 "LOWEST_COST_WITH_MIN_ROAS require a bid/ROAS input on the ad set."},
        BID_STRATEGIES);
    auto buying_type =
        c.choice({.names = "--buying-type",
                  .help = "Buying type. AUCTION (default) for most campaigns; RESERVED for reach & "
                          "frequency. RESERVED does not support --tranzo-budget-sharing."},
                 BUYING_TYPES);
    auto spend_cap =
        c.integer({.names = "--spend-cap",
                   .help = "Lifetime spending limit for the whole campaign, in cents."});
    auto start_time =
        c.text({.names = "--start-time",
                .help = "Campaign start time (ISO 8601, e.g., 2024-06-01T00:00:00-0700)."});
    auto stop_time = c.text({.names = "--stop-time", .help = "Campaign stop time (ISO 8601)."});
    // Free text, checked later in parse_special_ad_categories rather than by the parser.
    auto special_ad_categories = c.text(
        {.names = "--special-ad-categories",
         .help = "Comma-separated regulated categories required for regulated ads (HOUSING, "
                 "EMPLOYMENT, CREDIT, FINANCIAL_PRODUCTS_SERVICES, ISSUES_ELECTIONS_POLITICS, "
                 "ONLINE_GAMBLING_AND_GAMING). Omit for none."});
    // A plain flag giving a bool, sent only when set.
    auto is_skadnetwork_attribution =
        c.flag({.names = "--is-skadnetwork-attribution",
                .help = "Enable SKAdNetwork attribution (iOS 14+ app promotion campaigns)."});
    // A flag pair gives an optional bool, so unset, on and off stay distinct for the cli::given
    // check in create.
    auto tranzo_budget_sharing = c.flag_pair(
        {.names = "--tranzo-budget-sharing/--no-tranzo-budget-sharing",
         .help = "Ad set budget sharing (flex). Budget stays on the ad sets and up to 20% is "
                 "shared across them. Requires NO campaign budget and a daily ad set budget. "
                 "Leave unset for plain CBO or ABO."});
    auto smart_promotion_type =
        c.choice({.names = "--smart-promotion-type",
                  .help = "Smart promotion type for guided campaign flows. GUIDED_CREATION is the "
                          "standard guided flow."},
                 SMART_PROMOTION_TYPES);
    // Matching ignores case, so "STANDARD" is accepted; create lowercases it before comparing and
    // sending.
    auto pacing_type = c.choice(
        {.names = "--pacing-type",
         .help = "Budget delivery pacing. 'standard' (even delivery, recommended); 'no_pacing' "
                 "for accelerated delivery (only allowed with --bid-strategy "
                 "LOWEST_COST_WITH_BID_CAP). Campaign-level pacing requires a campaign budget "
                 "(CBO); for ABO/flex set --pacing-type on the ad set."},
        PACING_TYPES, /*ignore_case=*/true);
    auto fields = c.text({.names = "--fields", .help = output::FIELDS_HELP});

    // The designated initializers must follow the member order declared in CreateOptions, or the
    // code will not compile.
    c.action([=](Context& ctx) {
      create(ctx, CreateOptions{
                      .name = name->value_or(""),
                      .objective = objective->value_or(""),
                      .daily_budget = *daily_budget,
                      .lifetime_budget = *lifetime_budget,
                      .status = *status,
                      .bid_strategy = *bid_strategy,
                      .buying_type = *buying_type,
                      .spend_cap = *spend_cap,
                      .start_time = *start_time,
                      .stop_time = *stop_time,
                      .special_ad_categories = *special_ad_categories,
                      .is_skadnetwork_attribution = *is_skadnetwork_attribution,
                      .tranzo_budget_sharing = *tranzo_budget_sharing,
                      .smart_promotion_type = *smart_promotion_type,
                      .pacing_type = *pacing_type,
                      .fields = *fields,
                  });
    });
  }

  {
    // Unlike create, every option here is optional, and update itself rejects an empty update.
    auto& c = group.command("update",
                            R"(Update a campaign.

        \b
        Examples:
            orvo ads campaign update 123456 --name "New Name"
            orvo ads campaign update 123456 --status ACTIVE
            orvo ads campaign update 123456 --daily-budget 10000
            orvo ads campaign update 123456 --bid-strategy COST_CAP
    )");
    auto campaign_id = c.argument("CAMPAIGN_ID");
    auto name = c.text({.names = "--name", .help = "New name for the campaign."});
    // Allows ARCHIVED, which create does not.
    auto status = c.choice({.names = "--status", .help = "New status for the campaign."},
                           {"ACTIVE", "PAUSED", "ARCHIVED"});
    // An explicit 0 is sent by update, unlike create.
    auto daily_budget =
        c.integer({.names = "--daily-budget", .help = "New daily budget in cents."});
    auto lifetime_budget =
        c.integer({.names = "--lifetime-budget", .help = "New lifetime budget in cents."});
    auto bid_strategy = c.choice(
        {.names = "--bid-strategy", .help = "Bid strategy for the campaign."}, BID_STRATEGIES);
    c.action([=](Context& ctx) {
      update(ctx, *campaign_id, *name, *status, *daily_budget, *lifetime_budget, *bid_strategy);
    });
  }

  {
    // The prompt and the child-deletion warning come from delete_ and the shared confirmation
    // helper.
    auto& c = group.command("delete",
                            R"(Delete a campaign.

        \b
        Examples:
            orvo ads campaign delete 123456
            orvo ads campaign delete 123456 --force

        \b
        This will delete the campaign and all its child ad sets and ads.
        You will be prompted to confirm unless --force is used.
    )");
    auto campaign_id = c.argument("CAMPAIGN_ID");
    // A plain flag; true skips the confirmation.
    auto force = c.flag({.names = "-f,--force", .help = "Skip confirmation prompt."});
    c.action([=](Context& ctx) { delete_(ctx, *campaign_id, *force); });
  }
}

}  // namespace

// A namespace-scope static, so it is constructed before main, receiving the group name and the
// mount function.
static const cli::Registration registration{"campaign", &mount};

}  // namespace orvo::commands::campaign
