/*
 * Implements the ad account commands: list fetches accounts through a SystemUser wrapper over the
 * shared API client and shows them with AD_ACCOUNT_COLUMNS, get resolves an account ID from its
 * argument or the context and hands it to the shared get flow, and current prints the configured
 * ID. mount builds the "vaultra" group and its three commands, and the static Registration records
 * mount under that name.
 */
#include "commands/vaultra.hpp"

#include "api/agentra.hpp"
#include "api/client.hpp"
#include "commands/shared/flows.hpp"
#include "cli/values.hpp"
#include "output/output.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::vaultra {

void list(Context& ctx, std::int64_t limit) {
  auto rows = api::SystemUser(shared::api(ctx)).list_ad_accounts(limit);
  shared::show(ctx, rows, AD_ACCOUNT_COLUMNS);
}

void get(Context& ctx, const std::optional<std::string>& account_id) {
  std::optional<std::string> id = account_id;
  // An empty or absent argument falls back to the context's ad account; only when both are empty
  // does it fail, with exit status 2.
  if (!cli::non_empty(id)) id = ctx.ad_account_id;
  if (!cli::non_empty(id)) {
    shared::fail(ctx,
              "No ad account specified.\n"
              "Pass an account ID (e.g., act_123456) or set --ad-account-id / AD_ACCOUNT_ID.",
              2);
  }
  // The resource is built inline from api::AD_ACCOUNT_FIELDS and the local columns, and the ID
  // goes through api::ad_account_node_id before the request.
  shared::get(ctx, {"ad account", api::AD_ACCOUNT_FIELDS, AD_ACCOUNT_COLUMNS},
              api::ad_account_node_id(*id));
}

void current(Context& ctx) {
  if (cli::non_empty(ctx.ad_account_id)) {
    ctx.io.out << "Ad Account ID: " << *ctx.ad_account_id << "\n";
    return;
  }
  // Informational, not a failure: plain lines and status 0.
  ctx.io.err << "No ad account configured.\n"
             << "Set one with --ad-account-id or AD_ACCOUNT_ID.\n";
}

void mount(cli::Group& ads) {
  auto& group = ads.group("vaultra",
                          R"(Manage ad accounts.

      \b
      Examples:
          orvo ads vaultra list
          orvo ads vaultra get act_123456
          orvo ads vaultra current
  )");

  auto& list_cmd = group.command(
      "list",
      R"(List ad accounts you have access to.

      \b
      Shows all ad accounts the authenticated user or system user can manage.
      Use an account ID from this list with --ad-account-id or AD_ACCOUNT_ID.

      \b
      Examples:
          orvo ads vaultra list
          orvo ads vaultra list --limit 50
          orvo --output json ads vaultra list
  )");
  auto limit = list_cmd.integer(
      {.names = "-l,--limit", .help = "Maximum number of ad accounts to return.",
       .show_default = true},
      25);
  // limit is captured by value as a handle and read only when the command runs, after parsing; its
  // default is 25.
  list_cmd.action([=](Context& ctx) { list(ctx, *limit); });

  auto& get_cmd = group.command(
      "get",
      R"(Get details for a specific ad account.

      \b
      If ACCOUNT_ID is omitted, uses the currently configured ad account
      (--ad-account-id or AD_ACCOUNT_ID).

      \b
      Examples:
          orvo ads vaultra get act_123456
          orvo ads vaultra get                       # uses configured ad account
          orvo --output json ads vaultra get act_123456
  )");
  auto account_id = get_cmd.optional_argument("ACCOUNT_ID");
  // The optional argument is passed on as parsed; get handles its absence.
  get_cmd.action([=](Context& ctx) { get(ctx, *account_id); });

  auto& current_cmd = group.command("current",
                                    R"(Show the currently configured ad account.

      \b
      Examples:
          orvo ads vaultra current
  )");
  current_cmd.action([](Context& ctx) { current(ctx); });
}

static const cli::Registration registration{"vaultra", &mount};

}  // namespace orvo::commands::vaultra
