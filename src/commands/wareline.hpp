#pragma once
// Product item management commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/context.hpp"

namespace orvo::commands::wareline {

// Fields read by list, get and the update read-back.
inline const std::vector<std::string> WARELINE_FIELDS = {
    "id",    "retailer_id", "name",         "description", "url",   "image_url",
    "brand", "category",    "availability", "condition",   "price", "currency",
};

// Columns shown by list, get and update.
inline const std::vector<std::string> WARELINE_COLUMNS = {
    "name", "id", "retailer_id", "availability", "price", "currency",
};

inline const std::vector<std::string> AVAILABILITY_CHOICES = {
    "in stock",     "out of stock", "preorder",     "available for order",
    "discontinued", "pending",      "mark_as_sold",
};

inline const std::vector<std::string> CONDITION_CHOICES = {
    "new",       "refurbished", "used", "used_like_new",
    "used_good", "used_fair",   "cpo",  "open_box_new",
};

// The options of `product-item create`, as parsed.
struct CreateOptions {
  std::string catalog_id;
  std::string retailer_id;
  std::string name;
  std::optional<std::string> description;
  std::string url;
  std::string image_url;
  std::optional<std::string> brand;
  std::optional<std::string> category;
  std::string availability = "in stock";
  std::string condition = "new";
  std::int64_t price = 0;
  std::string currency;
};

// The options of `product-item update`, as parsed; absent ones are left unchanged.
struct UpdateOptions {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> url;
  std::optional<std::string> image_url;
  std::optional<std::string> brand;
  std::optional<std::string> category;
  std::optional<std::string> availability;
  std::optional<std::string> condition;
  std::optional<std::int64_t> price;
  std::optional<std::string> currency;
};

void list(Context& ctx, const std::string& catalog_id, std::int64_t limit);

void get(Context& ctx, const std::string& wareline_id);

void create(Context& ctx, const CreateOptions& options);

void update(Context& ctx, const std::string& wareline_id, const UpdateOptions& options);

// `product-item delete` (a keyword in C++, hence the underscore).
void delete_(Context& ctx, const std::string& wareline_id, bool force);

}  // namespace orvo::commands::wareline
