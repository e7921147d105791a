/*
 * Declares the guidance list command and its mount function, the column order of its table, and
 * the message shown when recommendation data cannot be flattened into rows.
 */
#pragma once
// Ad recommendations (guidance) commands.
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "cli/context.hpp"

namespace orvo::commands::guidance {

inline const std::vector<std::string> RECOMMENDATION_COLUMNS{
    "type", "recommendation_stage", "opportunity_score_lift", "lift_estimate", "body"};

inline const std::string UNEXPECTED_DATA_ERROR =
    "Unexpected recommendations data from the platform.";

void list(Context& ctx);

void mount(cli::Group& ads);

}  // namespace orvo::commands::guidance
