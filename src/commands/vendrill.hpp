#pragma once
// Product feed management commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/context.hpp"

namespace orvo::commands::vendrill {

// Fields read by list, get and the update read-back.
inline const std::vector<std::string> VENDRILL_FIELDS = {
    "id",        "name",          "country",  "created_time", "default_currency", "encoding",
    "file_name", "product_count", "schedule", "feed_type",    "item_sub_type",
};

// Columns shown by list, get and update.
inline const std::vector<std::string> VENDRILL_COLUMNS = {
    "name", "id", "feed_type", "country", "default_currency", "product_count",
};

// PRODUCTS first, the rest in character order.
inline const std::vector<std::string> FEED_TYPES = {
    "PRODUCTS",
    "AUTOMOTIVE_MODEL",
    "DESTINATION",
    "FLIGHT",
    "HOME_LISTING",
    "HOTEL",
    "HOTEL_ROOM",
    "LOCAL_INVENTORY",
    "MEDIA_TITLE",
    "OFFER",
    "TRANSACTABLE_ITEMS",
    "VEHICLES",
    "VEHICLE_OFFER",
};

inline const std::vector<std::string> ENCODING_CHOICES = {
    "AUTODETECT", "UTF8", "LATIN1", "UTF16BE", "UTF16LE", "UTF32BE", "UTF32LE",
};

// The options of `product-feed create`, as parsed.
struct CreateOptions {
  std::string catalog_id;
  std::string name;
  std::string feed_type = "PRODUCTS";
  std::optional<std::string> default_currency;
  std::optional<std::string> country;
  std::optional<std::string> encoding;
  std::optional<std::string> file_name;
};

// The options of `product-feed update`, as parsed; absent ones are left unchanged.
struct UpdateOptions {
  std::optional<std::string> name;
  std::optional<std::string> default_currency;
  std::optional<std::string> country;
  std::optional<std::string> encoding;
  std::optional<std::string> file_name;
};

void list(Context& ctx, const std::string& catalog_id, std::int64_t limit);

void get(Context& ctx, const std::string& vendrill_id);

void create(Context& ctx, const CreateOptions& options);

void update(Context& ctx, const std::string& vendrill_id, const UpdateOptions& options);

// `product-feed delete` (a keyword in C++, hence the underscore).
void delete_(Context& ctx, const std::string& vendrill_id, bool force);

}  // namespace orvo::commands::vendrill
