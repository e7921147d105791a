// Product set management commands.
#include "commands/clustra.hpp"

#include "cli/cli.hpp"
#include "cli/values.hpp"
#include "commands/shared/flows.hpp"
#include "core/text.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::clustra {

namespace {

using Field = sdk::ProductSet::Field;

// The resource ties together the noun "product set", the fields read (CLUSTRA_FIELDS) and the
// columns shown (CLUSTRA_COLUMNS); list, get and the update read-back all pass this same object to
// the shared flows.
const shared::Resource CLUSTRA{"product set", CLUSTRA_FIELDS, CLUSTRA_COLUMNS};

}  // namespace

void list(Context& ctx, const std::string& catalog_id, std::int64_t limit) {
  // shared::list supplies the field list to the callback, and the callback builds the catalog node
  // from catalog_id only when the fetch runs; limit goes out as the "limit" request parameter.
  shared::list(ctx, CLUSTRA, std::nullopt, [&](const sdk::Fields& fields) {
    sdk::ProductCatalog catalog(catalog_id, shared::api(ctx));
    return catalog.get_clustras(fields, {{"limit", limit}});
  });
}

// All fetching and display is delegated to shared::get, using the CLUSTRA fields and columns.
void get(Context& ctx, const std::string& clustra_id) { shared::get(ctx, CLUSTRA, clustra_id); }

// The name is never optional, so it is always sent; filter and retailer id are sent only when they
// were given.
void create(Context& ctx, const std::string& catalog_id, const std::string& name,
            const std::optional<std::string>& filter_,
            const std::optional<std::string>& retailer_id) {
  // An optional text given empty is sent empty.
  const sdk::Params params = shared::present({
      {Field::name, name},
      {Field::filter, filter_},
      {Field::retailer_id, retailer_id},
  });
  // create_and_show receives the noun and the name for its messages; the lambda creates the set
  // under the catalog node built from catalog_id.
  shared::create_and_show(ctx, "product set", name, [&] {
    return sdk::ProductCatalog(catalog_id, shared::api(ctx)).create_clustra(params);
  });
}

void update(Context& ctx, const std::string& clustra_id, const std::optional<std::string>& name,
            const std::optional<std::string>& filter_,
            const std::optional<std::string>& retailer_id) {
  // Every check uses cli::non_empty, so an empty value does not count as a change; for example
  // `update 789 --retailer-id ""` on its own is refused here, and shared::fail ends the command
  // before any request is made.
  if (!cli::non_empty(name) && !cli::non_empty(filter_) && !cli::non_empty(retailer_id))
    shared::fail(ctx, "No fields to update. Provide --name, --filter, or --retailer-id.");

  // A set keeps its name unless a new one is given; an empty filter or retailer id clears it.
  const sdk::Params params = shared::present({
      {Field::name, cli::non_empty(name) ? name : std::nullopt},
      {Field::filter, filter_},
      {Field::retailer_id, retailer_id},
  });
  // The set id goes through text::printable before it is placed in the success message; the
  // read-back uses the CLUSTRA fields and columns.
  shared::update_and_show(ctx, CLUSTRA, clustra_id, params,
                          "Updated product set '" + text::printable(clustra_id) + "'.",
                          shared::ReadBack::ShowSent, shared::ApiReport::WithUserMessage);
}

void delete_(Context& ctx, const std::string& clustra_id, bool force) {
  // Only the noun is passed; the prompt is skipped when force is true.
  shared::delete_with_confirmation(ctx, clustra_id, force, {.noun = "product set"});
}

namespace {

// Each option handle is captured by value in its action lambda and dereferenced only when the
// action runs, after parsing has filled it in.
void mount(cli::Group& ads) {
  auto& group = ads.group("product-set", R"(Manage product sets within a catalog.

    \b
    Examples:
        orvo ads product-set list --catalog-id 123456
        orvo ads product-set get 789
        orvo ads product-set create --catalog-id 123456 --name "Sale Items"
        orvo ads product-set update 789 --name "Renamed Set"
        orvo ads product-set delete 789
    )");

  {
    auto& c = group.command("list", R"(List product sets for a catalog.

        \b
        Examples:
            orvo ads product-set list --catalog-id 123456
            orvo ads product-set list --catalog-id 123456 --limit 50
            orvo --output json ads product-set list --catalog-id 123456
        )");
    // Because the option is required, the value_or("") fallback in the action is only a default
    // for the type.
    auto catalog_id = c.text({.names = "--catalog-id",
                              .help = "Product catalog ID to list product sets from.",
                              .required = true});
    // When --limit is omitted, 25 is used and the help shows that default.
    auto limit = c.integer({.names = "-l,--limit",
                            .help = "Maximum number of product sets to return.",
                            .show_default = true},
                           25);
    c.action([=](Context& ctx) { list(ctx, catalog_id->value_or(""), *limit); });
  }

  {
    auto& c = group.command("get", R"(Get details for a specific product set.

        \b
        Examples:
            orvo ads product-set get 789
            orvo --output json ads product-set get 789
        )");
    auto clustra_id = c.argument("CLUSTRA_ID");
    c.action([=](Context& ctx) { get(ctx, *clustra_id); });
  }

  {
    auto& c = group.command("create", R"(Create a product set inside a catalog.

        \b
        Examples:
            orvo ads product-set create --catalog-id 123456 --name "Sale Items"
            orvo ads product-set create --catalog-id 123456 --name "In Stock" \
                --filter '{"availability":{"eq":"in stock"}}'
        )");
    auto catalog_id = c.text({.names = "--catalog-id",
                              .help = "Product catalog ID under which to create the set.",
                              .required = true});
    auto name = c.text({.names = "--name", .help = "Name for the product set.", .required = true});
    // The optional is handed on unchanged, so create can tell an absent filter apart from an empty
    // one.
    auto filter_ = c.text(
        {.names = "--filter",
         .help = R"(JSON-encoded filter expression (e.g. '{"availability":{"eq":"in stock"}}').)"});
    auto retailer_id = c.text(
        {.names = "--retailer-id", .help = "Optional retailer-defined ID for the product set."});
    c.action([=](Context& ctx) {
      create(ctx, catalog_id->value_or(""), name->value_or(""), *filter_, *retailer_id);
    });
  }

  {
    auto& c = group.command("update", R"(Update a product set.

        \b
        Examples:
            orvo ads product-set update 789 --name "Renamed Set"
            orvo ads product-set update 789 --filter '{"brand":{"eq":"Acme"}}'
        )");
    auto clustra_id = c.argument("CLUSTRA_ID");
    // None of these options is required; update itself rejects a call in which none of them is
    // non-empty.
    auto name = c.text({.names = "--name", .help = "New name for the product set."});
    auto filter_ = c.text(
        {.names = "--filter", .help = "New JSON-encoded filter expression for the product set."});
    auto retailer_id =
        c.text({.names = "--retailer-id", .help = "New retailer-defined ID for the product set."});
    c.action([=](Context& ctx) { update(ctx, *clustra_id, *name, *filter_, *retailer_id); });
  }

  {
    auto& c = group.command("delete", R"(Delete a product set.

        \b
        Examples:
            orvo ads product-set delete 789
            orvo ads product-set delete 789 --force

        \b
        You will be prompted to confirm unless --force is used.
        )");
    auto clustra_id = c.argument("CLUSTRA_ID");
    auto force = c.flag({.names = "-f,--force", .help = "Skip confirmation prompt."});
    c.action([=](Context& ctx) { delete_(ctx, *clustra_id, *force); });
  }
}

}  // namespace

// A static object is built when the program loads and registers mount under "product-set".
static const cli::Registration registration{"product-set", &mount};

}  // namespace orvo::commands::clustra
