#pragma once
// The steps command groups take the same way: reaching the platform, list, get, create and
// show, update and show, delete with confirmation. Each takes a small description of its
// resource; the group keeps its own checks, texts and parameter building.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/context.hpp"
#include "commands/shared/report.hpp"
#include "output/output.hpp"
#include "sdk/sdk.hpp"

namespace orvo::api {
class Session;
}

namespace orvo::commands::shared {

struct Resource {
  std::string noun;         // as messages name it: "campaign", "ad set", "product item"
  sdk::Fields fields;       // read by list, get and the update read-back
  output::Columns columns;  // shown by list, get and update
};

// The session of this invocation, and its platform connection. The connection is built at the
// first call: a missing token or a refused address ends the command there (status 2).
api::Session& session(Context& ctx);
sdk::Api& api(Context& ctx);

// The ad-account node for an id with or without "act_" (added when missing, case-sensitively).
sdk::Vaultra account_node(Context& ctx, const std::string& ad_account_id);

// The business: --business-id / BUSINESS_ID when non-empty, else the configured ad account's
// (one read, which no guard catches: a refusal is the host's short report); else absent.
std::optional<std::string> resolve_business(Context& ctx);

// The resolved business when non-empty; otherwise NO_BUSINESS_ERROR and status 2.
std::string require_business(Context& ctx);

// An ordered field map: each parameter's key with its value, absent when not to be sent.
using FieldMap = std::vector<std::pair<std::string, std::optional<sdk::Json>>>;

// The entries of `fields` whose value is present, in their order.
sdk::Params present(const FieldMap& fields);

// The id of a create answer when it carries a usable one (a non-empty text or an integer).
std::optional<std::string> created_id(const sdk::Json& record);

// The text an answer's id shows in messages: the id as a cell shows it, "None" without one.
std::string id_text(const sdk::Json& record);

// Runs `step`, which follows a change the platform confirmed. A transport failure there is
// reported as a refusal is (the error's text, status 4), not as a platform out of reach (status
// 1): a script would then make the change a second time. `done`, when given, leads the text
// and says what stands: "campaign 4242 was created, but reading it back failed".
template <class F>
decltype(auto) after_change(Context& ctx, F&& step, const std::string& done = "") {
  try {
    return std::forward<F>(step)();
  } catch (const sdk::TransportError& error) {
    fail(ctx, done.empty() ? error.what() : done + ": " + error.what(), 4);
  }
}

// Shows a command's final result. Nothing after it can cut the command short, so its output
// passes straight on as it is written instead of being held until the command ends: the text
// of a long list would otherwise take as much memory again as its records.
void show(Context& ctx, const output::Rows& rows,
          const std::optional<output::Columns>& columns = std::nullopt);

// Reads every record of `read(fields)` (every page, before anything is shown) and shows them
// with the resource's columns. A --fields list replaces both the fields and the columns.
void list(Context& ctx, const Resource& resource, const std::optional<std::string>& fields,
          const std::function<sdk::Cursor(const sdk::Fields&)>& read);

// Reads one object and shows it as a one-row result.
void get(Context& ctx, const Resource& resource, const std::string& id,
         const std::optional<std::string>& fields = std::nullopt);

// Sends `create` (refusals get the report with the user message), prints
// "Created <noun> '<name>' (ID: <id>)" and shows the created record as received, every key of
// it. With a --fields list and an id in the answer, the new object is read back with those
// fields and shown with them as columns instead.
void create_and_show(Context& ctx, const std::string& noun, const std::string& name,
                     const std::function<sdk::Json()>& create,
                     const std::optional<std::string>& fields = std::nullopt);

enum class ReadBack {
  Quiet,     // a failed read-back shows nothing: the change is made all the same
  ShowSent,  // a failed read-back shows the parameters that were sent instead
};

// Sends the update of `id` with `params` (refusals reported as `report` says), prints
// `updated`, then reads the object back and shows it with the resource's columns.
void update_and_show(Context& ctx, const Resource& resource, const std::string& id,
                     const sdk::Params& params, const std::string& updated, ReadBack read_back,
                     ApiReport report = ApiReport::Short);

// How a delete names the object in its question and report, from the fields it read.
using Label = std::function<std::string(const sdk::Json& record, const std::string& id)>;

// The name's text whenever the record has a "name" key (even empty or null), else the id.
std::string name_or_id(const sdk::Json& record, const std::string& id);

struct Deletion {
  std::string noun;             // "campaign", "product item"
  std::string consequence = "";  // appended to the question, e.g. " This will also delete ..."
  sdk::Fields label_fields = {"name", "id"};
  Label label = name_or_id;
};

// Reads the label (also under --force, so a wrong id fails before anything is deleted), asks
// "Delete <noun> '<label>' (<id>)?<consequence>" unless forced, deletes, and reports
// "Deleted <noun> '<label>' (<id>)." Declining ends with "Aborted!" (status 1).
void delete_with_confirmation(Context& ctx, const std::string& id, bool force,
                              const Deletion& deletion);

}  // namespace orvo::commands::shared
