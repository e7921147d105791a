// Product feed management commands.
#include "commands/vendrill.hpp"

#include "cli/cli.hpp"
#include "commands/shared/flows.hpp"
#include "core/text.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::vendrill {

namespace {

using Field = sdk::ProductFeed::Field;

// Bundles the label with VENDRILL_FIELDS and VENDRILL_COLUMNS for the shared list, get and update
// flows.
const shared::Resource VENDRILL{"product feed", VENDRILL_FIELDS, VENDRILL_COLUMNS};

}  // namespace

void list(Context& ctx, const std::string& catalog_id, std::int64_t limit) {
  // The lambda receives the fields chosen by shared::list and builds the catalog on each call;
  // limit goes in as a query parameter.
  shared::list(ctx, VENDRILL, std::nullopt, [&](const sdk::Fields& fields) {
    sdk::ProductCatalog catalog(catalog_id, shared::api(ctx));
    return catalog.get_vendrills(fields, {{"limit", limit}});
  });
}

void get(Context& ctx, const std::string& vendrill_id) {
  shared::get(ctx, VENDRILL, vendrill_id);
}

void create(Context& ctx, const CreateOptions& o) {
  // Feed type and encoding match their lists exactly, so they are sent as the lists spell them.
  // An optional text given empty is sent empty.
  const sdk::Params params = shared::present({
      {Field::name, o.name},
      {Field::feed_type, o.feed_type},
      {Field::default_currency, o.default_currency},
      {Field::country, o.country},
      {Field::encoding, o.encoding},
      {Field::file_name, o.file_name},
  });
  // params is built before the lambda and captured by reference; the request is made only inside
  // create_and_show.
  shared::create_and_show(ctx, "product feed", o.name, [&] {
    return sdk::ProductCatalog(o.catalog_id, shared::api(ctx)).create_vendrill(params);
  });
}

void update(Context& ctx, const std::string& vendrill_id, const UpdateOptions& o) {
  // Only absent options are left out: an empty text is a change. The type cannot change.
  const sdk::Params params = shared::present({
      {Field::name, o.name},
      {Field::default_currency, o.default_currency},
      {Field::country, o.country},
      {Field::encoding, o.encoding},
      {Field::file_name, o.file_name},
  });
  // present() leaves out absent options, so params is empty only when none of the five was given.
  if (params.empty())
    shared::fail(ctx,
                 "No fields to update. Provide one of --name, --default-currency, --country, "
                 "--encoding, --file-name.");

  // ShowSent and WithUserMessage select how the result and any API message are reported for this
  // update.
  shared::update_and_show(ctx, VENDRILL, vendrill_id, params,
                          "Updated product feed '" + text::printable(vendrill_id) + "'.",
                          shared::ReadBack::ShowSent, shared::ApiReport::WithUserMessage);
}

void delete_(Context& ctx, const std::string& vendrill_id, bool force) {
  // Confirmation is skipped when force is true; the noun "product feed" is handed to the shared
  // flow.
  shared::delete_with_confirmation(ctx, vendrill_id, force, {.noun = "product feed"});
}

namespace {

// Kept in an unnamed namespace, so the Registration at the end of the file is its only handle from
// outside.
void mount(cli::Group& ads) {
  auto& group = ads.group("product-feed", R"(Manage product feeds within a catalog.

    \b
    Examples:
        orvo ads product-feed list --catalog-id 123456
        orvo ads product-feed get 789
        orvo ads product-feed create --catalog-id 123456 --name "Daily Feed"
        orvo ads product-feed update 789 --name "Renamed Feed"
        orvo ads product-feed delete 789
    )");

  {
    auto& c = group.command("list", R"(List product feeds for a catalog.

        \b
        Examples:
            orvo ads product-feed list --catalog-id 123456
            orvo ads product-feed list --catalog-id 123456 --limit 50
            orvo --output json ads product-feed list --catalog-id 123456
        )");
    // Required at parse time; value_or("") turns the optional into the plain string list() takes.
    auto catalog_id = c.text({.names = "--catalog-id",
                              .help = "Product catalog ID to list product feeds from.",
                              .required = true});
    auto limit = c.integer({.names = "-l,--limit",
                            .help = "Maximum number of product feeds to return.",
                            .show_default = true},
                           25);
    // Both handles are captured by value and read when the command runs.
    c.action([=](Context& ctx) { list(ctx, catalog_id->value_or(""), *limit); });
  }

  {
    auto& c = group.command("get", R"(Get details for a specific product feed.

        \b
        Examples:
            orvo ads product-feed get 789
            orvo --output json ads product-feed get 789
        )");
    auto vendrill_id = c.argument("VENDRILL_ID");
    c.action([=](Context& ctx) { get(ctx, *vendrill_id); });
  }

  {
    auto& c = group.command("create", R"(Create a product feed inside a catalog.

        \b
        Examples:
            orvo ads product-feed create --catalog-id 123456 --name "Daily Feed"
            orvo ads product-feed create --catalog-id 123456 --name "Hotels Feed" \
                --feed-type HOTEL --default-currency USD
        )");
    auto catalog_id = c.text({.names = "--catalog-id",
                              .help = "Product catalog ID under which to create the feed.",
                              .required = true});
    auto name = c.text({.names = "--name", .help = "Name for the product feed.", .required = true});
    // Has a default, so feed_type is always present in create's params.
    auto feed_type = c.choice({.names = "--feed-type", .help = "Feed type.", .show_default = true},
                              FEED_TYPES, "PRODUCTS");
    auto default_currency = c.text(
        {.names = "--default-currency", .help = "Default ISO currency code (e.g. USD)."});
    auto country = c.text(
        {.names = "--country", .help = "Two-letter country code for the feed (e.g. US)."});
    // No default: encoding stays absent unless given, and present() then drops it.
    auto encoding =
        c.choice({.names = "--encoding", .help = "Feed file encoding."}, ENCODING_CHOICES);
    auto file_name = c.text({.names = "--file-name", .help = "Source file name to ingest."});
    c.action([=](Context& ctx) {
      // Designated initialisers must follow the declaration order of the CreateOptions members.
      create(ctx, CreateOptions{
                      .catalog_id = catalog_id->value_or(""),
                      .name = name->value_or(""),
                      .feed_type = *feed_type,
                      .default_currency = *default_currency,
                      .country = *country,
                      .encoding = *encoding,
                      .file_name = *file_name,
                  });
    });
  }

  {
    auto& c = group.command("update", R"(Update a product feed.

        \b
        Examples:
            orvo ads product-feed update 789 --name "Renamed Feed"
            orvo ads product-feed update 789 --default-currency EUR
        )");
    // The update command offers no --feed-type, matching update()'s params, which never carry the
    // type.
    auto vendrill_id = c.argument("VENDRILL_ID");
    auto name = c.text({.names = "--name", .help = "New name for the product feed."});
    auto default_currency = c.text(
        {.names = "--default-currency", .help = "New default ISO currency code (e.g. USD)."});
    auto country =
        c.text({.names = "--country", .help = "New two-letter country code for the feed."});
    auto encoding =
        c.choice({.names = "--encoding", .help = "New feed file encoding."}, ENCODING_CHOICES);
    auto file_name = c.text({.names = "--file-name", .help = "New source file name to ingest."});
    c.action([=](Context& ctx) {
      update(ctx, *vendrill_id,
             UpdateOptions{
                 .name = *name,
                 .default_currency = *default_currency,
                 .country = *country,
                 .encoding = *encoding,
                 .file_name = *file_name,
             });
    });
  }

  {
    auto& c = group.command("delete", R"(Delete a product feed.

        \b
        Examples:
            orvo ads product-feed delete 789
            orvo ads product-feed delete 789 --force

        \b
        You will be prompted to confirm unless --force is used.
        )");
    auto vendrill_id = c.argument("VENDRILL_ID");
    // Both -f and --force set the same flag; its value is read when the action runs.
    auto force = c.flag({.names = "-f,--force", .help = "Skip confirmation prompt."});
    c.action([=](Context& ctx) { delete_(ctx, *vendrill_id, *force); });
  }
}

}  // namespace

// Constructed during static initialisation with the group name and mount.
static const cli::Registration registration{"product-feed", &mount};

}  // namespace orvo::commands::vendrill
