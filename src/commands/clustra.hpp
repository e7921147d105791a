#pragma once
// Product set management commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/context.hpp"

namespace orvo::commands::clustra {

// Fields read by list, get and the update read-back.
inline const std::vector<std::string> CLUSTRA_FIELDS = {
    "id", "name", "filter", "product_catalog", "product_count", "retailer_id", "auto_creation_url",
};

// Columns shown by list, get and update.
inline const std::vector<std::string> CLUSTRA_COLUMNS = {
    "name", "id", "product_count", "retailer_id",
};

void list(Context& ctx, const std::string& catalog_id, std::int64_t limit);

void get(Context& ctx, const std::string& clustra_id);

// The filter is JSON text that only the platform reads: sent exactly as typed.
void create(Context& ctx, const std::string& catalog_id, const std::string& name,
            const std::optional<std::string>& filter_,
            const std::optional<std::string>& retailer_id);

void update(Context& ctx, const std::string& clustra_id, const std::optional<std::string>& name,
            const std::optional<std::string>& filter_,
            const std::optional<std::string>& retailer_id);

// `product-set delete` (a keyword in C++, hence the underscore).
void delete_(Context& ctx, const std::string& clustra_id, bool force);

}  // namespace orvo::commands::clustra
