/*
 * Provides the shared steps the command files build on: reaching the session and its API,
 * resolving the business, and reading, listing, creating, updating and deleting nodes, then
 * rendering the result. Every helper reaches the platform through session, which throws when no
 * session is set. Create and update make the change first and then read the node back. A failed
 * update read-back only changes what is shown. Create hands after_change a message that names the
 * new id.
 */
#include "commands/shared/flows.hpp"

#include <stdexcept>
#include <utility>

#include "api/client.hpp"
#include "cli/prompt.hpp"
#include "cli/values.hpp"
#include "core/text.hpp"
#include "output/output.hpp"

namespace orvo::commands::shared {

api::Session& session(Context& ctx) {
  // Every command helper relies on a session being set; without one, this throws std::logic_error
  // instead of returning.
  if (!ctx.session) throw std::logic_error("a command ran without a session");
  return *ctx.session;
}

sdk::Api& api(Context& ctx) { return session(ctx).get_api(); }

sdk::Vaultra account_node(Context& ctx, const std::string& ad_account_id) {
  return api::get_ad_account(session(ctx), ad_account_id);
}

std::optional<std::string> resolve_business(Context& ctx) {
  return api::resolve_business_id(session(ctx), ctx.business_id, ctx.ad_account_id);
}

std::string require_business(Context& ctx) {
  auto business_id = resolve_business(ctx);
  // Empty and absent ids both stop the command with status 2.
  if (!cli::non_empty(business_id)) fail(ctx, NO_BUSINESS_ERROR, 2);
  return *business_id;
}

sdk::Params present(const FieldMap& fields) {
  sdk::Params params = sdk::Params::object();
  for (const auto& [key, value] : fields)
    if (value) params[key] = *value;
  return params;
}

std::optional<std::string> created_id(const sdk::Json& record) {
  auto it = record.find("id");
  if (it == record.end()) return std::nullopt;
  // A string id counts only when it is non-empty. An integer id becomes text through cell_text,
  // e.g. 123 becomes "123". Any other type yields none, so nothing is read back.
  if (it->is_string() && !it->get_ref<const std::string&>().empty())
    return it->get<std::string>();
  if (it->is_number_integer() || it->is_number_unsigned()) return output::cell_text(*it);
  return std::nullopt;
}

std::string id_text(const sdk::Json& record) {
  auto it = record.find("id");
  // The literal "None" is shown when the record has no id.
  return it == record.end() ? "None" : output::cell_text(*it);
}

void show(Context& ctx, const output::Rows& rows, const std::optional<output::Columns>& columns) {
  if (ctx.release_output) ctx.release_output();
  output::render(ctx.io, rows, ctx.output_format(), columns);
}

void list(Context& ctx, const Resource& resource, const std::optional<std::string>& fields,
          const std::function<sdk::Cursor(const sdk::Fields&)>& read) {
  auto field_list = output::parse_fields(fields);
  // Given --fields, those fields are both read and shown. Otherwise resource.fields are read and
  // resource.columns are shown. all() collects the cursor's results into rows.
  output::Rows rows = read(field_list.value_or(resource.fields)).all();
  show(ctx, rows, field_list.value_or(resource.columns));
}

void get(Context& ctx, const Resource& resource, const std::string& id,
         const std::optional<std::string>& fields) {
  auto field_list = output::parse_fields(fields);
  output::Rows rows;
  rows.push_back(sdk::Node(id, api(ctx)).api_get(field_list.value_or(resource.fields)));
  // Renders directly rather than through show, so release_output is not called here.
  output::render(ctx.io, rows, ctx.output_format(), field_list.value_or(resource.columns));
}

void create_and_show(Context& ctx, const std::string& noun, const std::string& name,
                     const std::function<sdk::Json()>& create,
                     const std::optional<std::string>& fields) {
  sdk::Json record = with_user_message(ctx, create);
  const std::string shown_id = id_text(record);
  output::echo_success(ctx.io, "Created " + noun + " '" + text::printable(name) +
                                   "' (ID: " + shown_id + ")");

  auto field_list = output::parse_fields(fields);
  std::optional<output::Columns> columns;
  // An answer without an id leaves nothing to read back: the record is shown as received.
  if (auto id = created_id(record); field_list && id) {
    record = after_change(
        ctx, [&] { return sdk::Node(*id, api(ctx)).api_get(*field_list); },
        noun + " " + shown_id + " was created, but reading it back failed");
    // Columns follow the requested fields only after a read-back; otherwise they stay unset and
    // the record is shown with all its keys.
    columns = field_list;
  }
  output::Rows rows;
  rows.push_back(std::move(record));
  output::render(ctx.io, rows, ctx.output_format(), columns);
}

void update_and_show(Context& ctx, const Resource& resource, const std::string& id,
                     const sdk::Params& params, const std::string& updated, ReadBack read_back,
                     ApiReport report) {
  sdk::Node node(id, api(ctx));
  if (report == ApiReport::WithUserMessage)
    with_user_message(ctx, [&] { node.api_update(params); });
  else
    node.api_update(params);
  output::echo_success(ctx.io, updated);

  // The change is made; a read-back refused or lost on the way only changes what there is to
  // show (a lost one must not pass for an unreachable platform: a script would try again).
  std::optional<sdk::Json> record;
  try {
    // Only request and transport errors are swallowed here. Any other exception still propagates,
    // after the change has already been made.
    record = node.api_get(resource.fields);
  } catch (const sdk::TessalyRequestError&) {
  } catch (const sdk::TransportError&) {
  }
  // Quiet prints nothing more when the read failed. Otherwise the params that were sent are shown
  // in place of the record.
  if (!record && read_back == ReadBack::Quiet) return;
  output::Rows rows;
  rows.push_back(record ? std::move(*record) : params);
  output::render(ctx.io, rows, ctx.output_format(), resource.columns);
}

std::string name_or_id(const sdk::Json& record, const std::string& id) {
  auto it = record.find("name");
  // A present name is used even when it is empty or null, as cell_text renders it.
  return it == record.end() ? id : output::cell_text(*it);
}

void delete_with_confirmation(Context& ctx, const std::string& id, bool force,
                              const Deletion& deletion) {
  sdk::Node node(id, api(ctx));
  // The node is read before the prompt, so the question and the success line can name it.
  std::string label = deletion.label(node.api_get(deletion.label_fields), id);
  const std::string what =
      deletion.noun + " '" + text::printable(label) + "' (" + text::printable(id) + ")";
  // force skips the prompt; what a refusal does is left to cli::confirm.
  if (!force) cli::confirm(ctx, "Delete " + what + "?" + deletion.consequence);
  node.api_delete();
  output::echo_success(ctx.io, "Deleted " + what + ".");
}

}  // namespace orvo::commands::shared
