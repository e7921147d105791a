/*
 * Builds and runs the insights get command. mount registers the options and their defaults. get
 * checks the date flags, picks the node and level from the most specific id given, and has
 * build_params turn the options into request parameters. call_insights adds the comma-joined
 * metric list, makes one GET on the node's insights edge and prints the JSON body after
 * without_raw_controls escapes DEL and C1 control characters. The ad account is required in every
 * case, even when an ad, ad set or campaign is queried.
 */
#include "commands/insights.hpp"

#include <cstdio>

#include "api/client.hpp"
#include "commands/shared/flows.hpp"
#include "core/text.hpp"
#include "cli/values.hpp"
#include "output/output.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::insights {

namespace {

// Lists the granularity choices in TIME_INCREMENT_MAP order, so the option's accepted values and
// the lookup in build_params come from the same table.
std::vector<std::string> time_increment_choices() {
  std::vector<std::string> keys;
  for (const auto& [choice, value] : TIME_INCREMENT_MAP) keys.push_back(choice);
  return keys;
}

// "a, b,,a" -> {"a","b","a"}; an empty result stays empty (no fall-back to the defaults).
std::vector<std::string> metric_list(const std::string& fields) {
  // An absent parse result becomes an empty list, so call_insights then joins nothing into the
  // fields value instead of using DEFAULT_FIELDS.
  return output::parse_fields(fields).value_or(std::vector<std::string>{});
}

// DEL and the C1 controls (U+0080..U+009F) may stand in a JSON text as they are, and could
// drive a terminal: they are written as the JSON escapes that read back the same.
std::string without_raw_controls(const std::string& json) {
  std::string out;
  std::size_t copied = 0;  // json before this is in `out`
  for (std::size_t i = 0; i < json.size(); ++i) {
    const auto c = static_cast<unsigned char>(json[i]);
    // A C1 control is the two-byte UTF-8 sequence C2 80 to C2 9F. At the last byte next is 0, so a
    // trailing lone C2 is left as it is.
    const auto next = i + 1 < json.size() ? static_cast<unsigned char>(json[i + 1]) : 0;
    const bool c1 = c == 0xC2 && next >= 0x80 && next <= 0x9F;
    if (c != 0x7F && !c1) continue;
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", c1 ? next : c);
    out.append(json, copied, i - copied);
    out += escape;
    // Steps over the second byte of a C1 pair so it is not copied again; copied then points past
    // both bytes.
    if (c1) ++i;
    copied = i + 1;
  }
  // When no control was found, the input is returned as it is, without building a copy.
  if (copied == 0) return json;
  out.append(json, copied);
  return out;
}

}  // namespace

// level and limit are always set. A time_range is sent only when both dates are non-empty;
// otherwise date_preset is sent if it is given.
Params build_params(const std::string& level, const std::optional<std::string>& date_preset,
                    const std::optional<std::string>& since,
                    const std::optional<std::string>& until, const std::string& time_increment,
                    const std::vector<std::string>& breakdowns,
                    const std::optional<std::string>& sort, std::int64_t limit) {
  Params params = Params::object();
  params["level"] = level;
  params["limit"] = limit;
  // Both ends are needed for a range. With only one end, the preset branch is taken instead.
  if (cli::non_empty(since) && cli::non_empty(until)) {
    params["time_range"] = Params{{"since", *since}, {"until", *until}};
  } else if (cli::non_empty(date_preset)) {
    params["date_preset"] = *date_preset;
  }
  // An unknown time_increment keeps "all_days". For example, "weekly" maps to "7", which is sent
  // as text, not as a number.
  std::string increment = "all_days";
  for (const auto& [choice, value] : TIME_INCREMENT_MAP) {
    if (choice == time_increment) increment = value;
  }
  params["time_increment"] = increment;
  if (!breakdowns.empty()) params["breakdowns"] = breakdowns;
  // sort goes out as a one-element array, e.g. ["spend_descending"].
  if (cli::non_empty(sort)) params["sort"] = Params::array({*sort});
  return params;
}

void call_insights(Context& ctx, const std::string& node_id,
                   const std::vector<std::string>& fields, const Params& params) {
  sdk::Api& api = shared::api(ctx);
  // Copied so that fields can be added without changing the caller's params.
  Params call_params = params;
  call_params["fields"] = text::join(fields, ",");
  // A JSON body is printed as received (the token masked, DEL and C1 controls escaped): one
  // response, paging links included, never followed. Anything else could drive the terminal,
  // and is an answer not understood.
  sdk::Response response = api.call_json("GET", {node_id, "insights"}, call_params);
  ctx.io.out << without_raw_controls(response.body()) << "\n";
}

void get(Context& ctx, const std::string& date_preset, const std::optional<std::string>& since,
         const std::optional<std::string>& until, const std::string& time_increment,
         const std::vector<std::string>& breakdown, const std::string& fields,
         const std::optional<std::string>& campaign_id,
         const std::optional<std::string>& tranzo_id, const std::optional<std::string>& ad_id,
         const std::optional<std::string>& sort, std::int64_t limit) {
  // Needed even when an ad, ad set or campaign names the node.
  const std::string& account_id = shared::require_ad_account(ctx);

  // Exactly one of the two being non-empty ends the command with status 2.
  if (cli::non_empty(since) != cli::non_empty(until)) {
    shared::fail(ctx, "--since and --until must be used together.", 2);
  }

  const std::vector<std::string> metric_fields = metric_list(fields);

  std::string node_id;
  std::string level;
  // The most specific id wins: ad, then tranzo, then campaign. With none of them, the ad account
  // node itself is queried at level "account".
  if (cli::non_empty(ad_id)) {
    node_id = *ad_id;
    level = "ad";
  } else if (cli::non_empty(tranzo_id)) {
    node_id = *tranzo_id;
    level = "tranzo";
  } else if (cli::non_empty(campaign_id)) {
    node_id = *campaign_id;
    level = "campaign";
  } else {
    node_id = api::ad_account_node_id(account_id);
    level = "account";
  }

  // A complete date range replaces the preset.
  std::optional<std::string> effective_date_preset;
  // The preset always has a value (default last_30d). With a full range it is dropped, so
  // build_params never receives both.
  if (!(cli::non_empty(since) && cli::non_empty(until))) effective_date_preset = date_preset;

  const Params params = build_params(level, effective_date_preset, since, until, time_increment,
                                     breakdown, sort, limit);

  shared::with_user_message(ctx, [&] { call_insights(ctx, node_id, metric_fields, params); });
}

void mount(cli::Group& ads) {
  auto& group = ads.group("insights", "Query ad performance insights.");

  auto& get_cmd =
      group.command("get", "Query ad performance insights. Prints the raw Velora API response.");
  // Choices are matched ignoring case; last_30d applies when the flag is absent.
  auto date_preset = get_cmd.choice(
      {.names = "--date-preset", .help = "Predefined date range.", .show_default = true},
      DATE_PRESETS, "last_30d", /*ignore_case=*/true);
  auto since =
      get_cmd.text({.names = "--since", .help = "Start date (YYYY-MM-DD). Overrides --date-preset."});
  auto until =
      get_cmd.text({.names = "--until", .help = "End date (YYYY-MM-DD). Overrides --date-preset."});
  auto time_increment = get_cmd.choice(
      {.names = "--time-increment", .help = "Time granularity for results.", .show_default = true},
      time_increment_choices(), "all_days", /*ignore_case=*/true);
  // Each repeated --breakdown is collected; an empty list adds no breakdowns parameter.
  auto breakdown = get_cmd.multi_choice(
      {.names = "--breakdown", .help = "Add a breakdown dimension (repeatable)."},
      BREAKDOWN_CHOICES, /*ignore_case=*/true);
  auto fields = get_cmd.text({.names = "--fields",
                              .help = "Comma-separated list of metrics to include.",
                              .show_default = true},
                             DEFAULT_FIELDS);
  auto campaign_id =
      get_cmd.text({.names = "--campaign-id", .help = "Filter to a specific campaign."});
  auto tranzo_id = get_cmd.text({.names = "--tranzo-id", .help = "Filter to a specific ad set."});
  auto ad_id = get_cmd.text({.names = "--ad-id", .help = "Filter to a specific ad."});
  auto sort = get_cmd.text(
      {.names = "--sort",
       .help = R"(Sort order (e.g. "spend_descending", "impressions_ascending").)"});
  // The default of 50 is sent unchanged as the limit parameter.
  auto limit = get_cmd.integer(
      {.names = "-l,--limit", .help = "Maximum number of rows to return.", .show_default = true},
      50);
  // The option handles are captured by value and dereferenced only when the command runs, after
  // parsing.
  get_cmd.action([=](Context& ctx) {
    get(ctx, *date_preset, *since, *until, *time_increment, *breakdown, *fields, *campaign_id,
        *tranzo_id, *ad_id, *sort, *limit);
  });
}

// A static Registration ties the name "insights" to mount when the program starts.
static const cli::Registration registration{"insights", &mount};

}  // namespace orvo::commands::insights
