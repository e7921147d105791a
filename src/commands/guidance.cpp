#include "commands/guidance.hpp"

#include "commands/shared/flows.hpp"
#include "cli/values.hpp"
#include "output/output.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::guidance {

namespace {

// Appends one flat row per recommendation record of a wrapper (an object: the edge read refuses
// anything else); data of a shape that cannot be flattened ends the command with status 4
// before anything is rendered.
void add_rows(Context& ctx, const output::Json& wrapper, output::Rows& rows) {
  auto member = wrapper.find("recommendations");
  if (member == wrapper.end() || !cli::non_empty(*member)) return;
  if (!member->is_array()) shared::fail(ctx, UNEXPECTED_DATA_ERROR, 4);

  for (const auto& record : *member) {
    if (!record.is_object()) shared::fail(ctx, UNEXPECTED_DATA_ERROR, 4);
    output::Row row = record;
    auto content = row.find("recommendation_content");
    if (content == row.end()) {
      rows.push_back(std::move(row));
      continue;
    }
    if (cli::non_empty(*content) && !content->is_object()) {
      // Nothing to lay over the record: keep the value where it stands.
      rows.push_back(std::move(row));
      continue;
    }
    output::Json fields = std::move(*content);
    row.erase("recommendation_content");
    // A key both hold keeps its place and takes the content's value.
    if (fields.is_object()) {
      for (auto& [key, value] : fields.items()) row[key] = value;
    }
    rows.push_back(std::move(row));
  }
}

}  // namespace

void list(Context& ctx) {
  const std::string& account_id = shared::require_ad_account(ctx);

  output::Rows rows;
  for (const auto& wrapper :
       shared::account_node(ctx, account_id).get_recommendations({"recommendations"}))
    add_rows(ctx, wrapper, rows);
  shared::show(ctx, rows, RECOMMENDATION_COLUMNS);
}

void mount(cli::Group& ads) {
  auto& group = ads.group("guidance",
                          R"(Get ad recommendations and guidance.

      \b
      Surfaces ZRM (Zerimond) recommendations for the
      configured ad account. Designed to read pre-flight and mid-flight
      guidance before or after creating campaigns, ad sets, and ads.

      \b
      Examples:
          orvo ads guidance list
          orvo --output json ads guidance list
  )");

  auto& list_cmd = group.command("list",
                                 R"(List account-level ad recommendations.

      \b
      Examples:
          orvo ads guidance list
          orvo --output json ads guidance list
  )");
  list_cmd.action([](Context& ctx) { list(ctx); });
}

static const cli::Registration registration{"guidance", &mount};

}  // namespace orvo::commands::guidance
