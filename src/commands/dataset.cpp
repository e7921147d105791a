// Dataset (ads pixel) management commands.
#include "commands/dataset.hpp"

#include "cli/cli.hpp"
#include "cli/prompt.hpp"
#include "cli/values.hpp"
#include "commands/shared/flows.hpp"
#include "core/text.hpp"
#include "output/output.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::dataset {

namespace {

// Describes datasets for the shared list and get helpers: the resource noun plus PIXEL_FIELDS and
// PIXEL_COLUMNS.
const shared::Resource PIXEL{"dataset", PIXEL_FIELDS, PIXEL_COLUMNS};

// A creation refused with this in its user message waits for the business to accept the terms.
const std::string TERMS_PHRASE = "Pixel Terms of Service";

// What a new dataset grants its creator; UPLOAD is left to an explicit assign-user.
const std::vector<std::string> CREATOR_TASKS = {"ADVERTISE", "ANALYZE", "EDIT"};

// The default --tasks for assign-user. It is narrower than CREATOR_TASKS because it leaves out
// EDIT.
const std::vector<std::string> DEFAULT_TASKS = {"ADVERTISE", "ANALYZE"};

// The business id is percent-encoded before it joins the query string.
std::string terms_message(const std::string& business_id) {
  return "You must accept the Pixel Terms of Service before creating a dataset.\n"
         "Visit your Business Settings to accept the TOS:\n"
         "https://" +
         BUSINESS_CONSOLE_HOST +
         "/latest/settings/events_dataset_and_pixel/?business_id=" +
         text::percent_encode(business_id);
}

// The sharing edges take the bare account number: "act_" is dropped once, case-sensitively.
std::string without_act_prefix(const std::string& ad_account_id) {
  // rfind with position 0 only matches at the start. Example: "act_789" gives "789", while
  // "ACT_789" and "789" come back unchanged.
  return ad_account_id.rfind("act_", 0) == 0 ? ad_account_id.substr(4) : ad_account_id;
}

// The token's own user. An answer without a usable id names nobody to assign, so it is refused
// like any answer a request cannot use, instead of sending an assignment without a user.
std::string own_user_id(sdk::Api& api) {
  // Asks only for the id field.
  sdk::Json me = sdk::User(api).api_get({"id"});
  // created_id yields an id only when the answer holds a usable one; an empty result falls through
  // to the throw.
  if (auto id = shared::created_id(me)) return *id;
  // Raised as a TessalyRequestError with status 200 and the raw answer, so callers handle it with
  // the same catch as a refused request. In create that means a warning; in assign_user it goes
  // through with_user_message.
  throw sdk::TessalyRequestError(200, me.dump(), "GET", "/me",
                                 "the platform's answer names no user id");
}

}  // namespace

// A business id from resolve_business takes precedence: that business's datasets are listed and
// the ad account is not consulted. Without one, the configured ad account is required, and its
// absence fails with 2.
void list(Context& ctx, std::int64_t limit) {
  // The same limit applies to either source.
  const sdk::Params params = {{"limit", limit}};
  if (auto business_id = shared::resolve_business(ctx); cli::non_empty(business_id)) {
    shared::list(ctx, PIXEL, std::nullopt, [&](const sdk::Fields& fields) {
      return sdk::Business(*business_id, shared::api(ctx)).get_ads_pixels(fields, params);
    });
    return;
  }
  if (!cli::non_empty(ctx.ad_account_id))
    shared::fail(ctx,
                 "No ad account or business ID configured.\n"
                 "Use --ad-account-id / AD_ACCOUNT_ID or --business-id / BUSINESS_ID.",
                 2);
  shared::list(ctx, PIXEL, std::nullopt, [&](const sdk::Fields& fields) {
    return shared::account_node(ctx, *ctx.ad_account_id).get_ads_pixels(fields, params);
  });
}

void get(Context& ctx, const std::string& pixel_id) { shared::get(ctx, PIXEL, pixel_id); }

// Creates the dataset under the required business, reports it, then tries to grant the caller
// CREATOR_TASKS. If the creation is refused and the message mentions the terms phrase, the command
// fails with 3 and the business's terms link; any other refusal goes to api_error_report. The
// grant is best effort: a request or transport error there only produces a note, and the created
// record is still rendered.
void create(Context& ctx, const std::string& name) {
  const std::string business_id = shared::require_business(ctx);

  sdk::Json record;
  try {
    record = sdk::Business(business_id, shared::api(ctx)).create_ads_pixel({{"name", name}});
  } catch (const sdk::TessalyRequestError& error) {
    // Matched as a substring of the platform's user message, so any wording around the phrase
    // still counts.
    if (error.user_message().find(TERMS_PHRASE) != std::string::npos)
      shared::fail(ctx, terms_message(business_id), 3);
    shared::api_error_report(ctx, error, shared::ApiReport::WithUserMessage);
  }
  output::echo_success(ctx.io,
                       "Created dataset '" + text::printable(name) +
                           "' (ID: " + shared::id_text(record) + ")");

  // The dataset stands either way: a failed assignment is only a warning.
  if (auto pixel_id = shared::created_id(record)) {
    try {
      sdk::Api& api = shared::api(ctx);
      // Inside the try, so a failed /me lookup becomes a warning just like a failed grant.
      std::string user_id = own_user_id(api);
      sdk::AdsPixel(*pixel_id, api)
          .create_assigned_user({{"user", user_id}, {"tasks", CREATOR_TASKS}});
      output::echo_note(ctx.io,
                        "Assigned current user (" + shared::platform_text(user_id) + ") to dataset.");
    } catch (const sdk::TessalyRequestError& error) {
      output::echo_note(ctx.io,
                        "Warning: Could not assign user to dataset: " +
                            shared::platform_text(error.api_error_message()));
    } catch (const sdk::TransportError& error) {
      // Lost on the way is no reason to report the dataset as never made.
      output::echo_note(ctx.io, std::string("Warning: Could not assign user to dataset: ") +
                                    error.what());
    }
  }

  // One row holding the created record, rendered in the output format the context selects.
  output::Rows rows;
  rows.push_back(std::move(record));
  output::render(ctx.io, rows, ctx.output_format());
}

// Shares the dataset with an ad account, a catalog, or both, in that order. At least one must be
// non-empty. The business is required only for the account share, so a catalog-only connect needs
// none.
void connect(Context& ctx, const std::string& pixel_id,
             const std::optional<std::string>& ad_account_id,
             const std::optional<std::string>& catalog_id) {
  if (!cli::non_empty(ad_account_id) && !cli::non_empty(catalog_id))
    shared::fail(ctx, "Provide at least one of --ad-account-id or --catalog-id.", 2);
  sdk::Api& api = shared::api(ctx);

  if (cli::non_empty(ad_account_id)) {
    const std::string business_id = shared::require_business(ctx);
    // Example: --ad-account-id act_789 with business 42 sends account_id "789" and business "42".
    const sdk::Params params = {{"account_id", without_act_prefix(*ad_account_id)},
                                {"business", business_id}};
    shared::with_user_message(ctx,
                              [&] { sdk::AdsPixel(pixel_id, api).create_shared_account(params); });
    output::echo_success(ctx.io, "Connected dataset '" + text::printable(pixel_id) +
                                     "' to ad account '" + text::printable(*ad_account_id) +
                                     "'.");
  }

  // Stands on its own: a refusal here leaves the account share above in place, and so does a
  // connection lost on the way once that share is made.
  if (cli::non_empty(catalog_id)) {
    // The catalog names the dataset in a one-element external_event_sources array.
    const sdk::Params params = {{"external_event_sources", sdk::Json::array({pixel_id})}};
    auto connect_catalog = [&] {
      shared::with_user_message(ctx, [&] {
        sdk::ProductCatalog(*catalog_id, api).create_external_event_source(params);
      });
    };
    if (cli::non_empty(ad_account_id)) shared::after_change(ctx, connect_catalog);
    else connect_catalog();
    output::echo_success(ctx.io,
                         "Connected dataset '" + text::printable(pixel_id) + "' to catalog '" +
                             text::printable(*catalog_id) + "'.");
  }
}

// Unshares the dataset from one ad account. The business is required before the prompt, which
// --force skips. The messages show the account number without act_.
void disconnect(Context& ctx, const std::string& pixel_id, const std::string& ad_account_id,
                bool force) {
  const std::string business_id = shared::require_business(ctx);
  const std::string account_id = without_act_prefix(ad_account_id);
  const std::string what =
      "dataset '" + text::printable(pixel_id) + "' from ad account '" +
      text::printable(account_id) + "'";
  if (!force) cli::confirm(ctx, "Disconnected " + what + "?");

  shared::with_user_message(ctx, [&] {
    sdk::AdsPixel(pixel_id, shared::api(ctx))
        .delete_shared_accounts({{"account_id", account_id}, {"business", business_id}});
  });
  output::echo_success(ctx.io, "Disconnected " + what + ".");
}

// Grants task_list to user_id or, when that is empty, to the token's own user. The /me lookup runs
// inside with_user_message together with the grant, so a failure in either is handled the same
// way. The lambda returns the id so the success line names whoever got the tasks.
void assign_user(Context& ctx, const std::string& pixel_id,
                 const std::optional<std::string>& user_id,
                 const std::vector<std::string>& task_list) {
  // The choice list admits the upper-case names only, so the tasks go out as typed.
  const std::string user = shared::with_user_message(ctx, [&] {
    sdk::Api& api = shared::api(ctx);
    std::string user = cli::non_empty(user_id) ? *user_id : own_user_id(api);
    sdk::AdsPixel(pixel_id, api).create_assigned_user({{"user", user}, {"tasks", task_list}});
    return user;
  });
  output::echo_success(ctx.io, "Assigned user '" + shared::platform_text(user) +
                                   "' to dataset '" + text::printable(pixel_id) +
                                   "' with tasks: " + text::join(task_list, ", ") + ".");
}

namespace {

// Builds the dataset group and its commands; each action copies its option handles and calls the
// matching function above.
void mount(cli::Group& ads) {
  auto& group = ads.group("dataset", R"(Manage datasets (ads pixels).

    \b
    Examples:
        orvo ads dataset list
        orvo ads dataset get 123456
        orvo ads dataset create --name "My Pixel"
        orvo ads dataset connect 123456 --ad-account-id act_789
        orvo ads dataset connect 123456 --catalog-id 789
        orvo ads dataset assign-user 123456
    )");

  {
    auto& c = group.command("list", R"(List datasets (ads pixels).

    \b
    By default, lists datasets for the ad account. Use --business-id
    (global) to list all datasets owned by a business instead.

    \b
    Examples:
        orvo ads dataset list
        orvo ads --business-id 123456 dataset list
        orvo ads dataset list --limit 50
        orvo --output json ads dataset list
    )");
    // Defaults to 25 and is passed to the platform as the limit parameter.
    auto limit = c.integer({.names = "-l,--limit",
                            .help = "Maximum number of datasets to return.",
                            .show_default = true},
                           25);
    c.action([=](Context& ctx) { list(ctx, *limit); });
  }

  {
    auto& c = group.command("get", R"(Get details for a specific dataset (ads pixel).

    \b
    Examples:
        orvo ads dataset get 123456
        orvo --output json ads dataset get 123456
    )");
    auto pixel_id = c.argument("PIXEL_ID");
    c.action([=](Context& ctx) { get(ctx, *pixel_id); });
  }

  {
    auto& c = group.command("create", R"(Create a dataset (ads pixel) in a business.

    \b
    Examples:
        orvo ads dataset create --name "My Pixel"
        orvo ads --business-id 123456 dataset create --name "My Pixel"

    \b
    Datasets are owned by a business. If --business-id is not provided,
    the business is resolved from the configured ad account.

    \b
    After creation, the authenticated user is automatically assigned
    to the dataset with ADVERTISE, ANALYZE, and EDIT permissions.
    )");
    // Required by the parser; value_or("") in the action covers an empty handle.
    auto name = c.text({.names = "--name", .help = "Name for the dataset (pixel).",
                        .required = true});
    c.action([=](Context& ctx) { create(ctx, name->value_or("")); });
  }

  {
    auto& c = group.command("connect",
                            R"(Connect a dataset (ads pixel) to an ad account and/or catalog.

    \b
    Examples:
        orvo ads dataset connect 123456 --ad-account-id act_789
        orvo ads dataset connect 123456 --catalog-id 789
        orvo ads dataset connect 123456 --ad-account-id act_789 --catalog-id 789

    \b
    Provide at least one of --ad-account-id or --catalog-id. Both can
    be specified to connect the dataset to an ad account and a catalog
    in a single command.
    )");
    auto pixel_id = c.argument("PIXEL_ID");
    // Not the global --ad-account-id: this one names the account to share with.
    auto ad_account_id = c.text({.names = "--ad-account-id",
                                 .help = "Ad account ID to connect the dataset to (e.g. "
                                         "act_123456)."});
    // Optional here; connect refuses a command that has neither this nor --ad-account-id.
    auto catalog_id =
        c.text({.names = "--catalog-id", .help = "Product catalog ID to connect the dataset to."});
    c.action([=](Context& ctx) { connect(ctx, *pixel_id, *ad_account_id, *catalog_id); });
  }

  {
    auto& c = group.command("disconnect", R"(Disconnect a dataset (ads pixel) from an ad account.

    \b
    Examples:
        orvo ads dataset disconnect 123456 --ad-account-id act_789
        orvo ads dataset disconnect 123456 --ad-account-id act_789 --force
    )");
    auto pixel_id = c.argument("PIXEL_ID");
    // Required here, unlike in connect, because disconnect handles only an account share.
    auto ad_account_id = c.text({.names = "--ad-account-id",
                                 .help = "Ad account ID to unshare the dataset from (e.g. "
                                         "act_123456).",
                                 .required = true});
    // Skips the cli::confirm prompt in disconnect.
    auto force = c.flag({.names = "-f,--force", .help = "Skip confirmation prompt."});
    c.action([=](Context& ctx) {
      disconnect(ctx, *pixel_id, ad_account_id->value_or(""), *force);
    });
  }

  {
    auto& c = group.command("assign-user", R"(Assign a user to a dataset (ads pixel).

    \b
    Examples:
        orvo ads dataset assign-user 123456
        orvo ads dataset assign-user 123456 --user-id 789
        orvo ads dataset assign-user 123456 --tasks ADVERTISE --tasks ANALYZE --tasks EDIT
    )");
    auto pixel_id = c.argument("PIXEL_ID");
    auto user_id = c.text(
        {.names = "--user-id", .help = "User ID to assign. Defaults to the authenticated user (/me)."});
    // Without --tasks, DEFAULT_TASKS apply, so EDIT is granted only when asked for.
    auto tasks = c.multi_choice(
        {.names = "--tasks", .help = "Permissions to grant. Repeat for multiple.",
         .show_default = true},
        ASSIGN_TASKS, false, DEFAULT_TASKS);
    c.action([=](Context& ctx) { assign_user(ctx, *pixel_id, *user_id, *tasks); });
  }
}

}  // namespace

// A namespace-scope static built during static initialization. It hands mount, which sits in an
// unnamed namespace, to cli::Registration under the name "dataset".
static const cli::Registration registration{"dataset", &mount};

}  // namespace orvo::commands::dataset
