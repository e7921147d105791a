/*
 * Implements the "study" group, whose one command lists the ad studies that impact the configured
 * ad account. list first requires the account, then parses --fields, validates and upper-cases the
 * comma-list filters, and turns the datetimes into UTC unix seconds. It builds one parameter
 * object and hands the read to shared::list, which pages and shows the results. mount declares the
 * options and binds them to list, and a static Registration hands mount over under "study".
 */
#include "commands/study.hpp"

#include "core/text.hpp"
#include "commands/shared/flows.hpp"
#include "cli/values.hpp"
#include "output/output.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::study {

namespace {

using text::join;
using text::upper;

std::vector<std::string> split_strip(const std::string& text) {
  // An absent parse result becomes an empty list, so callers always get a vector.
  return output::parse_fields(text).value_or(std::vector<std::string>{});
}

// Validated and upper-cased items of a comma list option; absent when nothing was typed.
std::vector<std::string> checked_types(Context& ctx, const std::optional<std::string>& arg,
                                       const std::vector<std::string>& allowed,
                                       const std::string& flag) {
  // split_csv gives nullopt for an absent or empty text; both become an empty list, meaning the
  // filter is not sent.
  std::vector<std::string> items = split_csv(arg).value_or(std::vector<std::string>{});
  if (items.empty()) return items;
  // Validation runs on the typed spelling, so an error message quotes what the user wrote.
  // Upper-casing happens only afterwards: "lift,split_test" becomes ["LIFT","SPLIT_TEST"].
  validate_choices(ctx, items, allowed, flag);
  for (auto& item : items) item = upper(item);
  return items;
}

}  // namespace

std::vector<std::string> parse_fields(const std::optional<std::string>& fields_arg) {
  // Both an absent and an empty --fields fall back to STUDY_DEFAULT_FIELDS.
  if (!cli::non_empty(fields_arg)) return STUDY_DEFAULT_FIELDS;
  return split_strip(*fields_arg);
}

std::optional<std::vector<std::string>> split_csv(const std::optional<std::string>& value) {
  if (!cli::non_empty(value)) return std::nullopt;
  return split_strip(*value);
}

void validate_choices(Context& ctx, const std::vector<std::string>& values,
                      const std::vector<std::string>& allowed, const std::string& flag) {
  std::vector<std::string> bad;
  for (const auto& value : values) {
    // Matching is case-insensitive on the value's side only: `allowed` is compared as given, so it
    // must already be upper case.
    if (!text::contains(allowed, upper(value))) bad.push_back(value);
  }
  // Every bad value is collected before failing, so one message names them all. For
  // ["lift","foo","bar"] against STUDY_TYPES it reads "Invalid --study-types value(s): foo,bar.
  // Valid: BACKEND_AB_TESTING,...,SPLIT_TEST_V2."
  if (bad.empty()) return;
  shared::fail(ctx,
               "Invalid " + flag + " value(s): " + text::printable(join(bad, ",")) +
                   ". Valid: " + join(allowed, ",") + ".",
               2);
}

std::optional<std::int64_t> to_unix(const std::optional<cli::DateTime>& dt) {
  if (!dt) return std::nullopt;
  // Never the machine's local time zone.
  return dt->unix_seconds_utc();
}

void list(Context& ctx, const std::optional<std::string>& fields_arg, std::int64_t limit,
          const std::optional<std::string>& study_types_arg,
          const std::optional<std::string>& study_status,
          const std::optional<std::string>& name_query,
          const std::optional<std::string>& objective_types_arg,
          const std::optional<cli::DateTime>& max_creation_time,
          const std::optional<cli::DateTime>& min_cooldown_start_time,
          const std::optional<cli::DateTime>& max_observation_end_time) {
  // The account comes first: its report wins over any bad option value.
  const std::string& account_id = shared::require_ad_account(ctx);

  // Parsing and validation happen after the account check and before any request, so a bad filter
  // ends with status 2 before anything is sent.
  const std::vector<std::string> fields = parse_fields(fields_arg);
  const std::vector<std::string> study_types =
      checked_types(ctx, study_types_arg, STUDY_TYPES, "--study-types");
  const std::vector<std::string> objective_types =
      checked_types(ctx, objective_types_arg, OBJECTIVE_TYPES, "--objective-types");

  sdk::Params params = sdk::Params::object();
  // limit is always sent, while each filter is added only when it was given.
  params["limit"] = limit;
  if (!study_types.empty()) params["study_types"] = study_types;
  if (cli::non_empty(study_status)) params["study_status"] = upper(*study_status);
  if (cli::non_empty(name_query)) params["study_name_query_string"] = *name_query;
  if (!objective_types.empty()) params["objective_types"] = objective_types;
  // Each dereference is guarded by the same test, since to_unix is only absent when its input is.
  if (max_creation_time) params["max_creation_time"] = *to_unix(max_creation_time);
  if (min_cooldown_start_time) {
    params["min_cooldown_start_time"] = *to_unix(min_cooldown_start_time);
  }
  if (max_observation_end_time) {
    params["max_observation_end_time"] = *to_unix(max_observation_end_time);
  }

  // The parsed fields serve as both fields and columns, and --fields is passed as absent because
  // it has already been applied. The lambda captures account_id and params by reference, which
  // holds because shared::list runs it before list returns.
  shared::list(ctx, {"ad study", fields, fields}, std::nullopt, [&](const sdk::Fields& wanted) {
    return shared::account_node(ctx, account_id).get_impacting_ad_studies(wanted, params);
  });
}

void mount(cli::Group& ads) {
  auto& group = ads.group("study",
                          R"(Manage ad studies (experiments / lift studies).

      \b
      Examples:
          orvo ads study list
          orvo ads study list --study-types LIFT,SPLIT_TEST
          orvo ads study list --max-creation-time 2025-01-15
  )");

  auto& list_cmd = group.command(
      "list",
      R"(List ad studies impacting the configured ad account.

      Time flags accept either a date
      (YYYY-MM-DD) or an ISO datetime, interpreted as UTC, and are sent as
      unix timestamps.

      \b
      Examples:
          orvo ads study list
          orvo ads study list --study-types LIFT,SPLIT_TEST
          orvo ads study list --study-status ACTIVE --name-query "Q3 lift"
          orvo ads study list --objective-types CONVERSIONS,BRANDLIFT
          orvo ads study list --max-creation-time 2025-01-15
          orvo ads study list --min-cooldown-start-time "2025-01-15T12:00:00"
  )");
  auto fields_arg = list_cmd.text(
      {.names = "--fields",
       .help = "Comma-separated list of fields to return. Default: " +
               join(STUDY_DEFAULT_FIELDS, ",")});
  auto limit = list_cmd.integer(
      {.names = "-l,--limit", .help = "Maximum number of studies to return.", .show_default = true},
      25);
  auto study_types_arg = list_cmd.text(
      {.names = "--study-types",
       .help = "Comma-separated AdStudy types. Choices: " + join(STUDY_TYPES, ",") + "."});
  auto study_status = list_cmd.choice(
      {.names = "--study-status", .help = "AdStudy status filter."}, STUDY_STATUSES);
  auto name_query = list_cmd.text(
      {.names = "--name-query", .help = "Substring match on study name (study_name_query_string)."});
  auto objective_types_arg = list_cmd.text(
      {.names = "--objective-types",
       .help = "Comma-separated AdStudy objective types. Choices: " +
               join(OBJECTIVE_TYPES, ",") + "."});
  auto max_creation_time = list_cmd.datetime(
      {.names = "--max-creation-time",
       .help = "Upper bound on study creation time (UTC). Accepts YYYY-MM-DD or ISO datetime."});
  auto min_cooldown_start_time = list_cmd.datetime(
      {.names = "--min-cooldown-start-time",
       .help = "Lower bound on cooldown start time (UTC). Accepts YYYY-MM-DD or ISO datetime."});
  auto max_observation_end_time = list_cmd.datetime(
      {.names = "--max-observation-end-time",
       .help = "Upper bound on observation end time (UTC). Accepts YYYY-MM-DD or ISO datetime."});
  // The handles are copied into the action and only dereferenced when the command runs, after
  // parsing has filled them.
  list_cmd.action([=](Context& ctx) {
    list(ctx, *fields_arg, *limit, *study_types_arg, *study_status, *name_query,
         *objective_types_arg, *max_creation_time, *min_cooldown_start_time,
         *max_observation_end_time);
  });
}

// Its construction during static initialisation hands mount to cli::Registration under the name
// "study".
static const cli::Registration registration{"study", &mount};

}  // namespace orvo::commands::study
