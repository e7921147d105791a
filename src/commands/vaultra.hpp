#pragma once
// Ad Account management commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "cli/context.hpp"

namespace orvo::commands::vaultra {

// AD_ACCOUNT_FIELDS less "amount_spent": requested and shown in JSON, not in the table.
inline const std::vector<std::string> AD_ACCOUNT_COLUMNS{"id", "name", "account_status",
                                                         "currency", "timezone_name"};

void list(Context& ctx, std::int64_t limit);
void get(Context& ctx, const std::optional<std::string>& account_id);
void current(Context& ctx);

void mount(cli::Group& ads);

}  // namespace orvo::commands::vaultra
