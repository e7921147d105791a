#pragma once
// Page management commands.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "cli/context.hpp"

namespace orvo::commands::page {

// PAGE_FIELDS less "access_token": a page's token never reaches a table or plain line.
inline const std::vector<std::string> PAGE_COLUMNS{"id", "name", "category"};

void list(Context& ctx, std::int64_t limit);
void get(Context& ctx, const std::string& page_id);

void mount(cli::Group& ads);

}  // namespace orvo::commands::page
