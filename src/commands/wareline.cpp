// Product item management commands.
#include "commands/wareline.hpp"

#include "cli/cli.hpp"
#include "cli/values.hpp"
#include "commands/shared/flows.hpp"
#include "core/text.hpp"
#include "output/output.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::wareline {

namespace {

using Field = sdk::ProductItem::Field;

// Adds the `product-item` command group: mount declares each command with its options, and each
// action packs the parsed values into CreateOptions or UpdateOptions and calls list, get, create,
// update or delete_. Those functions do no request handling of their own. They build parameters
// and hand them, with the WARELINE resource (the header's fields to read and columns to show), to
// the shared flows, which talk to the catalog. The static registration at the end hooks mount into
// the command tree.
const shared::Resource WARELINE{"product item", WARELINE_FIELDS, WARELINE_COLUMNS};

// The first of name and retailer id that is set and not empty, else the id as typed.
std::string item_label(const sdk::Json& record, const std::string& wareline_id) {
  // Name is tried before retailer_id. For a record with an empty name and retailer_id "sku_1", the
  // label is "sku_1".
  for (const char* key : {"name", "retailer_id"})
    if (auto it = record.find(key); it != record.end() && cli::non_empty(*it))
      return output::cell_text(*it);
  // Reached when the record has neither key or both are empty, so the delete prompt still names
  // something.
  return wareline_id;
}

}  // namespace

void list(Context& ctx, const std::string& catalog_id, std::int64_t limit) {
  // shared::list chooses the fields to read. The lambda only says where they come from: the
  // catalog's products, with `limit` sent as the "limit" parameter.
  shared::list(ctx, WARELINE, std::nullopt, [&](const sdk::Fields& fields) {
    sdk::ProductCatalog catalog(catalog_id, shared::api(ctx));
    return catalog.get_products(fields, {{"limit", limit}});
  });
}

void get(Context& ctx, const std::string& wareline_id) {
  shared::get(ctx, WARELINE, wareline_id);
}

// Price is sent as typed, in minor units, so 2999 in USD is $29.99. Required texts are plain
// strings and always present.
void create(Context& ctx, const CreateOptions& o) {
  // Availability and condition arrive in their lists' own lower-case spelling, whatever case
  // was typed. The optional texts go last; an empty one is sent as given.
  const sdk::Params params = shared::present({
      {Field::retailer_id, o.retailer_id},
      {Field::name, o.name},
      {Field::url, o.url},
      {Field::image_url, o.image_url},
      {Field::availability, o.availability},
      {Field::condition, o.condition},
      {Field::price, o.price},
      {Field::currency, o.currency},
      {Field::description, o.description},
      {Field::brand, o.brand},
      {Field::category, o.category},
  });
  // The lambda runs inside the shared flow, which gets the item's name to mention in what it
  // shows.
  shared::create_and_show(ctx, "product item", o.name, [&] {
    return sdk::ProductCatalog(o.catalog_id, shared::api(ctx)).create_product(params);
  });
}

void update(Context& ctx, const std::string& wareline_id, const UpdateOptions& o) {
  // A price means nothing without its currency: checked before anything else.
  if (cli::given(o.price) != cli::given(o.currency))
    shared::fail(ctx, "--price and --currency must be provided together.");

  // Only absent options are left out: an empty text or a price of 0 is a change.
  const sdk::Params params = shared::present({
      {Field::name, o.name},
      {Field::description, o.description},
      {Field::url, o.url},
      {Field::image_url, o.image_url},
      {Field::brand, o.brand},
      {Field::category, o.category},
      {Field::availability, o.availability},
      {Field::condition, o.condition},
      {Field::price, o.price},
      {Field::currency, o.currency},
  });
  // Reached only when every option is absent. `--name ""` is present, so it does not end up here.
  if (params.empty())
    shared::fail(ctx,
                 "No fields to update. Provide one of --name, --description, --url, --image-url, "
                 "--brand, --category, --availability, --condition, --price/--currency.");

  shared::update_and_show(ctx, WARELINE, wareline_id, params,
                          "Updated product item '" + text::printable(wareline_id) + "'.",
                          shared::ReadBack::ShowSent, shared::ApiReport::WithUserMessage);
}

// The label fields are the ones item_label reads, plus id, so the flow can fetch what it needs to
// name the item in the prompt.
void delete_(Context& ctx, const std::string& wareline_id, bool force) {
  shared::delete_with_confirmation(ctx, wareline_id, force,
                                   {.noun = "product item",
                                    .label_fields = {"name", "id", "retailer_id"},
                                    .label = item_label});
}

namespace {

// `ads` is the parent group; every command below hangs off the `product-item` group made here.
void mount(cli::Group& ads) {
  auto& group = ads.group("product-item", R"(Manage product items within a catalog.

    \b
    Examples:
        orvo ads product-item list --catalog-id 123456
        orvo ads product-item get 789
        orvo ads product-item create --catalog-id 123456 \
            --retailer-id sku_1 --name "Sneaker" --url https://example.com/p/sku_1 \
            --image-url https://example.com/p/sku_1.jpg --price "2999" --currency "USD"
        orvo ads product-item update 789 --name "New Name"
        orvo ads product-item delete 789
    )");

  {
    auto& c = group.command("list", R"(List product items in a catalog.

        \b
        Examples:
            orvo ads product-item list --catalog-id 123456
            orvo ads product-item list --catalog-id 123456 --limit 50
            orvo --output json ads product-item list --catalog-id 123456
        )");
    // The option is required, so value_or("") only converts the optional and never supplies a
    // value in practice.
    auto catalog_id = c.text({.names = "--catalog-id",
                              .help = "Product catalog ID to list product items from.",
                              .required = true});
    // With no `--limit`, 25 items are asked for, and help shows that default.
    auto limit = c.integer({.names = "-l,--limit",
                            .help = "Maximum number of product items to return.",
                            .show_default = true},
                           25);
    // The option handles are copied into the action because mount's locals are gone by the time
    // the command runs. They are read only then, after parsing.
    c.action([=](Context& ctx) { list(ctx, catalog_id->value_or(""), *limit); });
  }

  {
    auto& c = group.command("get", R"(Get details for a specific product item.

        \b
        Examples:
            orvo ads product-item get 789
            orvo --output json ads product-item get 789
        )");
    // The positional id is dereferenced in the action, which treats it as always present once
    // parsing succeeds.
    auto wareline_id = c.argument("WARELINE_ID");
    c.action([=](Context& ctx) { get(ctx, *wareline_id); });
  }

  {
    auto& c = group.command("create", R"(Create a product item inside a catalog.

        \b
        Examples:
            orvo ads product-item create --catalog-id 123456 \
                --retailer-id sku_1 --name "Sneaker" \
                --url https://example.com/p/sku_1 --image-url https://example.com/p/sku_1.jpg \
                --price 2999 --currency "USD"
        )");
    auto catalog_id =
        c.text({.names = "--catalog-id",
                .help = "Product catalog ID under which to create the product item.",
                .required = true});
    auto retailer_id = c.text({.names = "--retailer-id",
                               .help = "Retailer-defined unique product ID (SKU).",
                               .required = true});
    auto name = c.text({.names = "--name", .help = "Product name.", .required = true});
    auto description = c.text({.names = "--description", .help = "Product description."});
    auto url = c.text(
        {.names = "--url", .help = "Landing page URL for the product.", .required = true});
    auto image_url = c.text(
        {.names = "--image-url", .help = "Primary image URL for the product.", .required = true});
    auto brand = c.text({.names = "--brand", .help = "Brand name."});
    auto category = c.text({.names = "--category", .help = "Product category string."});
    // Matching ignores case, so `--availability "IN STOCK"` is accepted. With no option, "in
    // stock" is used.
    auto availability = c.choice(
        {.names = "--availability", .help = "Availability state.", .show_default = true},
        AVAILABILITY_CHOICES, "in stock", /*ignore_case=*/true);
    // Like availability, condition defaults to "new" and is matched without regard to case.
    auto condition =
        c.choice({.names = "--condition", .help = "Product condition.", .show_default = true},
                 CONDITION_CHOICES, "new", /*ignore_case=*/true);
    // An integer in minor units, not a decimal text. A value such as "29.99" is not an integer.
    auto price = c.integer({.names = "--price",
                            .help = "Price in minor units (e.g. cents), e.g. 999 for $9.99.",
                            .required = true});
    auto currency = c.text({.names = "--currency",
                            .help = "ISO 4217 currency code, e.g. 'USD'.",
                            .required = true});
    c.action([=](Context& ctx) {
      // Required options are unwrapped with value_or. Optional ones (description, brand, category)
      // stay optional, so shared::present can leave them out when absent.
      create(ctx, CreateOptions{
                      .catalog_id = catalog_id->value_or(""),
                      .retailer_id = retailer_id->value_or(""),
                      .name = name->value_or(""),
                      .description = *description,
                      .url = url->value_or(""),
                      .image_url = image_url->value_or(""),
                      .brand = *brand,
                      .category = *category,
                      .availability = *availability,
                      .condition = *condition,
                      .price = price->value_or(0),
                      .currency = currency->value_or(""),
                  });
    });
  }

  {
    auto& c = group.command("update", R"(Update a product item.

        \b
        Examples:
            orvo ads product-item update 789 --name "Renamed"
            orvo ads product-item update 789 --availability "out of stock"
            orvo ads product-item update 789 --price 1999 --currency "USD"
        )");
    auto wareline_id = c.argument("WARELINE_ID");
    auto name = c.text({.names = "--name", .help = "New product name."});
    auto description = c.text({.names = "--description", .help = "New product description."});
    auto url = c.text({.names = "--url", .help = "New product landing URL."});
    auto image_url = c.text({.names = "--image-url", .help = "New primary image URL."});
    auto brand = c.text({.names = "--brand", .help = "New brand."});
    auto category = c.text({.names = "--category", .help = "New category."});
    auto availability =
        c.choice({.names = "--availability", .help = "New availability state."},
                 AVAILABILITY_CHOICES, /*ignore_case=*/true);
    auto condition = c.choice({.names = "--condition", .help = "New condition."},
                              CONDITION_CHOICES, /*ignore_case=*/true);
    // Optional, so update can tell an absent price from a price of 0 and check it against
    // `--currency`.
    auto price = c.integer({.names = "--price",
                            .help = "New price in minor units (e.g. cents), e.g. 999 for $9.99."});
    auto currency =
        c.text({.names = "--currency", .help = "New ISO 4217 currency code, e.g. 'USD'."});
    c.action([=](Context& ctx) {
      // Every option is passed as its optional, so the choice of what counts as a change is made
      // in update, not here.
      update(ctx, *wareline_id,
             UpdateOptions{
                 .name = *name,
                 .description = *description,
                 .url = *url,
                 .image_url = *image_url,
                 .brand = *brand,
                 .category = *category,
                 .availability = *availability,
                 .condition = *condition,
                 .price = *price,
                 .currency = *currency,
             });
    });
  }

  {
    auto& c = group.command("delete", R"(Delete a product item.

        \b
        Examples:
            orvo ads product-item delete 789
            orvo ads product-item delete 789 --force

        \b
        You will be prompted to confirm unless --force is used.
        )");
    auto wareline_id = c.argument("WARELINE_ID");
    // The flag is passed as `force` to delete_, where the shared flow uses it to decide whether to
    // prompt.
    auto force = c.flag({.names = "-f,--force", .help = "Skip confirmation prompt."});
    c.action([=](Context& ctx) { delete_(ctx, *wareline_id, *force); });
  }
}

}  // namespace

// Runs while the program's statics are initialized, registering mount under the name
// `product-item` before any command line is parsed.
static const cli::Registration registration{"product-item", &mount};

}  // namespace orvo::commands::wareline
