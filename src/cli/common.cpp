/*
 * Shared command helpers: reading the id from a created record, deleting a node after looking up
 * its name and optionally confirming, and showing one node as a one-row table. Each API request
 * runs inside a guarded(ctx, ...) call.
 */
#include "cli/common.hpp"

#include "api/client.hpp"
#include "cli/report.hpp"
#include "output/output.hpp"

namespace orvo::cli {

std::optional<std::string> created_id(const sdk::Json& record) {
  auto it = record.find("id");
  if (it == record.end()) return std::nullopt;
  if (it->is_string() && !it->get_ref<const std::string&>().empty())
    return it->get<std::string>();
  // Integer ids are rendered through cell_text; a missing id, an empty string or any other type
  // yields nullopt.
  if (it->is_number_integer() || it->is_number_unsigned()) return output::cell_text(*it);
  return std::nullopt;
}

void delete_with_confirmation(Context& ctx, const sdk::Node& node, const std::string& noun,
                              bool force, const std::string& consequence) {
  const std::string& id = node.get_id();
  std::string name = guarded(ctx, [&] {
    api::get_api();
    sdk::Json record = node.api_get({"name", "id"});
    auto it = record.find("name");
    return it == record.end() ? id : output::cell_text(*it);
  });

  // With force the prompt is skipped, but the name fetched above still labels the success message.
  if (!force) confirm(ctx, "Delete " + noun + " '" + name + "' (" + id + ")?" + consequence);

  guarded(ctx, [&] { node.api_delete(); });
  output::echo_success(ctx.io, "Deleted " + noun + " '" + name + "' (" + id + ").");
}

void show_object(Context& ctx, const sdk::Node& node, const sdk::Fields& fields,
                 const output::Columns& columns) {
  output::Rows rows;
  rows.push_back(guarded(ctx, [&] {
    api::get_api();
    return node.api_get(fields);
  }));
  output::render(ctx.io, rows, ctx.output_format(), columns);
}

}  // namespace orvo::cli
