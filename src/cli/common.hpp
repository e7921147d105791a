#pragma once
// Steps that several command groups take the same way.
#include <optional>
#include <string>

#include "cli/context.hpp"
#include "output/output.hpp"
#include "sdk/sdk.hpp"

namespace orvo::cli {

// The id of a create answer when it carries a usable one (a non-empty text or an integer);
// an answer without one leaves nothing to read back.
std::optional<std::string> created_id(const sdk::Json& record);

// The delete flow: reads the object's name (also under --force, so a wrong id fails before
// anything is deleted), asks "Delete <noun> '<name>' (<id>)?<consequence>" unless forced,
// deletes, and reports "Deleted <noun> '<name>' (<id>)." Request errors get the short API
// error report (status 4); declining ends with "Aborted!" (status 1).
void delete_with_confirmation(Context& ctx, const sdk::Node& node, const std::string& noun,
                              bool force, const std::string& consequence = "");

// The get flow: readies the shared API object, reads one object with `fields` inside the request
// guard (short API error report, status 4) and shows it as a one-row result with `columns`.
void show_object(Context& ctx, const sdk::Node& node, const sdk::Fields& fields,
                 const output::Columns& columns);

}  // namespace orvo::cli
