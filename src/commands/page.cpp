/*
 * Adds the page group with list and get commands. list resolves a business, asks a SystemUser
 * built on the session's API for up to limit of its pages, and renders them with PAGE_COLUMNS. get
 * reads one page through the shared get helper, using api::PAGE_FIELDS.
 */
#include "commands/page.hpp"

#include "api/agentra.hpp"
#include "commands/shared/flows.hpp"
#include "output/output.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::page {

void list(Context& ctx, std::int64_t limit) {
  // Stops with status 2 when no business id can be resolved.
  const std::string business_id = shared::require_business(ctx);
  auto rows = api::SystemUser(shared::api(ctx)).list_pages(business_id, limit);
  shared::show(ctx, rows, PAGE_COLUMNS);
}

void get(Context& ctx, const std::string& page_id) {
  // No fields are passed, so PAGE_FIELDS are read and only PAGE_COLUMNS are shown.
  shared::get(ctx, {"page", api::PAGE_FIELDS, PAGE_COLUMNS}, page_id);
}

void mount(cli::Group& ads) {
  auto& group = ads.group("page",
                          R"(Manage Tessaly Pages.

      \b
      Examples:
          orvo ads page list
          orvo ads page get 123456
          orvo --output json ads page list
  )");

  auto& list_cmd = group.command(
      "list",
      R"(List Tessaly Pages you have access to.

      \b
      Shows all pages the authenticated user or system user can manage.
      Use the page ID from this list with --page-id in creative commands.

      \b
      Examples:
          orvo ads page list
          orvo ads page list --limit 50
          orvo --output json ads page list
  )");
  // The default of 25 is passed through to list_pages unchanged.
  auto limit = list_cmd.integer(
      {.names = "-l,--limit", .help = "Maximum number of pages to return.", .show_default = true},
      25);
  list_cmd.action([=](Context& ctx) { list(ctx, *limit); });

  auto& get_cmd = group.command("get",
                                R"(Get details for a specific Tessaly Page.

      \b
      Examples:
          orvo ads page get 123456
          orvo --output json ads page get 123456
  )");
  auto page_id = get_cmd.argument("PAGE_ID");
  get_cmd.action([=](Context& ctx) { get(ctx, *page_id); });
}

static const cli::Registration registration{"page", &mount};

}  // namespace orvo::commands::page
