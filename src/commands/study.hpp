#pragma once
// Ad Study management commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "cli/context.hpp"

namespace orvo::commands::study {

inline const std::vector<std::string> STUDY_DEFAULT_FIELDS{"id", "name", "type", "start_time",
                                                           "end_time"};
inline const std::vector<std::string> STUDY_TYPES{"BACKEND_AB_TESTING", "CONTINUOUS_LIFT_CONFIG",
                                                  "GEO_LIFT",           "LIFT",
                                                  "SPLIT_TEST",         "SPLIT_TEST_V2"};
inline const std::vector<std::string> STUDY_STATUSES{
    "ALL", "PLANNED", "ACTIVE", "PLANNED_AND_ACTIVE", "FINISHED", "CANCELED", "DRAFT", "ON"};
inline const std::vector<std::string> OBJECTIVE_TYPES{
    "SALES", "NONSALES", "MAE",   "TELCO",          "FTL",        "MAI",
    "PARTNER", "BRANDLIFT", "BRAND", "MPC_CONVERSION", "CONVERSIONS"};

// The requested fields: the defaults for an absent or empty text, otherwise the names typed.
std::vector<std::string> parse_fields(const std::optional<std::string>& fields_arg);
// Absent for an absent or empty text; otherwise the stripped, non-empty pieces (maybe none).
std::optional<std::vector<std::string>> split_csv(const std::optional<std::string>& value);
// Ends with status 2 when a value, upper-cased, is not one of `allowed`.
void validate_choices(Context& ctx, const std::vector<std::string>& values,
                      const std::vector<std::string>& allowed, const std::string& flag);
// Whole unix seconds, reading the value as UTC.
std::optional<std::int64_t> to_unix(const std::optional<cli::DateTime>& dt);

void list(Context& ctx, const std::optional<std::string>& fields_arg, std::int64_t limit,
          const std::optional<std::string>& study_types_arg,
          const std::optional<std::string>& study_status,
          const std::optional<std::string>& name_query,
          const std::optional<std::string>& objective_types_arg,
          const std::optional<cli::DateTime>& max_creation_time,
          const std::optional<cli::DateTime>& min_cooldown_start_time,
          const std::optional<cli::DateTime>& max_observation_end_time);

void mount(cli::Group& ads);

}  // namespace orvo::commands::study
