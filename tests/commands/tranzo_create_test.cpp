// tranzo create, and the JSON option values of --targeting and --promoted-object.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/harness.hpp"

namespace orvo {
namespace {

using fake::Json;
using ::testing::EndsWith;
using testing::Harness;
using ::testing::HasSubstr;
using testing::Result;
using ::testing::StartsWith;

// Exact stderr text expected when no ad account is configured. It is compared whole, never as a
// substring, so any change to the wording must be made here too. The same text is expected whether
// the variable is unset or set to an empty string.
const std::string MISSING_ACCOUNT =
    "Error: No ad account configured.\n"
    "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.\n";

// The keys every create sends, in order; the optional ones follow them.
const Json BASE_PARAMS = {{"name", "Clicks US"},
                          {"campaign_id", "55"},
                          {"optimization_goal", "LINK_CLICKS"},
                          {"billing_event", "IMPRESSIONS"},
                          {"status", "PAUSED"}};

// Mappings and lists go over the wire as compact JSON.
std::string wire(const Json& value) { return value.dump(); }

// Each test gets a fresh fixture and so a fresh Harness, which means environment changes, platform
// objects and logged requests never carry over from one test to the next.
struct CreateAdSet : ::testing::Test {
  // Holds the environment, the fake platform and the log of requests that each `h.run` adds to.
  // `take_requests` drains that log.
  Harness h;

  // Sets the account before any run. Tests that need a missing account erase or blank
  // `AD_ACCOUNT_ID` afterwards, inside the test body.
  void SetUp() override {
    h.env["AD_ACCOUNT_ID"] = "act_1";
    // Registers `act_1` on the fake platform. It is the parent under which a create posts to
    // `/act_1/adsets` and under which `edge_ids("act_1", "adsets")` later finds the new ad set.
    h.platform().put_object("act_1", {{"name", "Main"}});
  }

  // `orvo [--output F] ads tranzo create 55 --name "Clicks US" ... <extra...>`
  Result create(const std::vector<std::string>& extra, const std::string& format = "") {
    // These fixed arguments supply the campaign id 55, the name, the goal and the billing event.
    // Together with the default status `PAUSED`, they produce exactly the five `BASE_PARAMS` keys.
    std::vector<std::string> args = {"ads",
                                     "tranzo",
                                     "create",
                                     "55",
                                     "--name",
                                     "Clicks US",
                                     "--optimization-goal",
                                     "LINK_CLICKS",
                                     "--billing-event",
                                     "IMPRESSIONS"};
    // Extras go after the required arguments, so a later flag can override an earlier one. For
    // example, `--dynamic-creative --no-dynamic-creative` is expected to send `false`.
    args.insert(args.end(), extra.begin(), extra.end());
    // `--output` is a global option, so it is inserted in front of `ads`. An empty format adds
    // nothing and leaves the command's default output in place.
    if (!format.empty()) args.insert(args.begin(), {"--output", format});
    return h.run(args);
  }

  // Runs a create that must succeed and returns the parameters it sent.
  Json sent_params(const std::vector<std::string>& extra) {
    // Only non-fatal `EXPECT`s are used here, so when this runs inside a loop over cases, one
    // failing case does not hide the ones after it.
    auto r = create(extra);
    EXPECT_EQ(r.status, 0) << r.err;
    // Draining the log means the next call in the same test again sees only its own requests.
    auto reqs = h.take_requests();
    EXPECT_EQ(reqs.size(), 1u);
    // With no request logged, this returns JSON null. The caller's dump comparison then fails
    // visibly instead of indexing an empty vector.
    if (reqs.empty()) return nullptr;
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].path, "/act_1/adsets");
    // The returned params are compared by dump in the callers, so both the values and the key
    // order are checked.
    return reqs[0].params;
  }

  // Runs a create that must be refused before any request.
  void expect_refused(const std::vector<std::string>& extra, const std::string& err) {
    auto r = create(extra);
    // The extra arguments are printed with each failure so the failing case can be identified in a
    // loop.
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(extra);
    EXPECT_EQ(r.err, err) << ::testing::PrintToString(extra);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(h.take_requests().empty());
  }
};

// Builds the full expected parameter set. A key already in `BASE_PARAMS`, such as `status`, is
// overwritten in its base position, while a new key is appended after the base keys. The expected
// orders in the cases rely on both behaviours.
Json with_base(const Json& extra) {
  Json params = BASE_PARAMS;
  for (const auto& [key, value] : extra.items()) params[key] = value;
  return params;
}

// --- help ---------------------------------------------------------------------------------

TEST_F(CreateAdSet, HelpKeepsItsBlocksAsWritten) {
  // No campaign id is given: `--help` is expected to succeed even though the required arguments
  // are missing.
  auto r = h.run({"ads", "tranzo", "create", "--help"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A marker line inside the examples block shows as an empty line, never as a control byte.
  EXPECT_THAT(r.out,
              HasSubstr("  Examples:\n"
                        "      # Ad set under a CBO campaign (NO budget here):\n"
                        "      orvo ads tranzo create CAMPAIGN_ID --name \"Purchasers US\" \\\n"
                        "        --optimization-goal OFFSITE_CONVERSIONS --billing-event "
                        "IMPRESSIONS \\\n"
                        "        --pixel-id 987654 --custom-event-type PURCHASE \\\n"
                        "        --targeting-countries US\n"
                        "\n"
                        "      # Ad set under an ABO campaign (budget lives here):\n"));
  // Lines longer than the wrap width are not rewrapped.
  EXPECT_THAT(r.out, HasSubstr("\n  geo_locations inside); --ampliva-audience still applies. If "
                               "--ampliva-audience missing,\n"));
  // Shows that the "Notes (Ampliva+)" heading and its indented bullet survive as written, without
  // being reflowed.
  EXPECT_THAT(r.out, HasSubstr("\n  Notes (Ampliva+):\n    - Connect first-party signals:"));
  // A backspace byte must never reach the output. The marker line in the examples block must
  // appear as an empty line instead.
  EXPECT_EQ(r.out.find('\b'), std::string::npos);
  // --status is the only option whose default is shown.
  auto first = r.out.find("[default:");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(r.out.find("[default:", first + 1), std::string::npos);
}

// --- checks -------------------------------------------------------------------------------

TEST_F(CreateAdSet, RefusesOptionCombinationsInOrder) {
  // Messages are stored without the `Error: ` prefix and the trailing newline. Both are added when
  // the message is compared.
  struct Case {
    std::vector<std::string> extra;
    std::string message;
  };
  // The cases pin which check wins. For example, custom event type plus `--promoted-object`
  // without a pixel id is reported as the missing pixel, not as the promoted-object conflict.
  // Likewise, the attribution conflict is reported even though the JSON text is unparsable.
  const std::vector<Case> cases = {
      {{"--daily-budget", "5000", "--lifetime-budget", "5000", "--end-time", "2024-07-01"},
       "Specify either --daily-budget or --lifetime-budget for the ad set, not both."},
      // A daily budget of 0 is no budget, so the lifetime check speaks.
      {{"--daily-budget", "0", "--lifetime-budget", "5000"},
       "--end-time is required when using --lifetime-budget."},
      {{"--lifetime-budget", "5000", "--end-time", ""},
       "--end-time is required when using --lifetime-budget."},
      {{"--custom-event-type", "LEAD"}, "--custom-event-type requires --pixel-id."},
      {{"--custom-event-type", "LEAD", "--promoted-object", "{}"},
       "--custom-event-type requires --pixel-id."},
      {{"--bid-strategy", "COST_CAP", "--daily-budget", "100"},
       "--bid-strategy COST_CAP requires --bid-amount (the cap, in cents)."},
      {{"--bid-strategy", "LOWEST_COST_WITH_BID_CAP"},
       "--bid-strategy LOWEST_COST_WITH_BID_CAP requires --bid-amount (the cap, in cents)."},
      {{"--targeting", "{}", "--targeting-countries", "US"},
       "--targeting is the full targeting spec; omit --targeting-countries (put geo_locations "
       "inside the JSON instead)."},
      {{"--promoted-object", "{}", "--pixel-id", "1"},
       "--promoted-object is the full promoted_object; omit --pixel-id and --custom-event-type "
       "(set them inside the JSON instead)."},
      // The conflict is found before the text is parsed.
      {{"--attribution-spec", "not json", "--incremental-attribution"},
       "Use --attribution-spec or --incremental-attribution, not both."},
      {{"--attribution-spec", "[{\"event_type\":"}, "--attribution-spec must be valid JSON."},
      // Attribution is inline only: "@" is no file reference.
      {{"--attribution-spec", "@attribution.json"}, "--attribution-spec must be valid JSON."},
      // A number no double holds is invalid too, not an internal error.
      {{"--attribution-spec", R"([{"window_days":1e999}])"},
       "--attribution-spec must be valid JSON."},
  };
  // Every case runs in the same fixture. This works because `expect_refused` drains the request
  // log each time and no refused case creates anything.
  for (const auto& c : cases) expect_refused(c.extra, "Error: " + c.message + "\n");
}

// The first two refusals show that option checks run before the account check, even with no
// account set. The third shows that the account check runs before any `@` file is opened: a
// nonexistent path still yields the account error.
TEST_F(CreateAdSet, AccountCheckFollowsTheOptionChecksAndPrecedesFileReads) {
  h.env.erase("AD_ACCOUNT_ID");
  // Inline JSON for `--attribution-spec` is parsed during the option checks, so its error wins
  // over the missing account.
  expect_refused({"--attribution-spec", "{"}, "Error: --attribution-spec must be valid JSON.\n");
  expect_refused({"--daily-budget", "1", "--lifetime-budget", "2"},
                 "Error: Specify either --daily-budget or --lifetime-budget for the ad set, not "
                 "both.\n");
  expect_refused({"--targeting", "@/nonexistent/targeting.json"}, MISSING_ACCOUNT);
  // An empty account value counts as no account, exactly like an unset variable.
  h.env["AD_ACCOUNT_ID"] = "";
  expect_refused({}, MISSING_ACCOUNT);
}

// Each value here is refused by the argument parser before the command body runs: wrong case in
// choices, a fractional budget, or a negated flag that is not declared. The error only has to name
// the offending option, which is `extra[0]`.
TEST_F(CreateAdSet, DeclarationsRejectBadValuesBeforeTheBody) {
  const std::vector<std::vector<std::string>> cases = {
      {"--status", "ARCHIVED"},         {"--status", "active"},
      {"--bid-strategy", "cost_cap"},   {"--custom-event-type", "purchase"},
      {"--daily-budget", "10.5"},       {"--optimization-goal", "link_clicks"},
      {"--no-incremental-attribution"},
  };
  for (const auto& extra : cases) {
    auto r = create(extra);
    // Status 2 is the usage-error code, the same code the body uses for its own refusals.
    EXPECT_EQ(r.status, 2) << extra[0];
    EXPECT_THAT(r.err, HasSubstr(extra[0])) << extra[0];
    EXPECT_TRUE(h.take_requests().empty());
  }
  // `--name` is required, so leaving it out is a usage error that names the option.
  auto r = h.run({"ads", "tranzo", "create", "55", "--optimization-goal", "REACH",
                  "--billing-event", "IMPRESSIONS"});
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("--name"));
}

// --- parameters ---------------------------------------------------------------------------

TEST_F(CreateAdSet, SendsTheParametersInOrderWithTheirCasing) {
  // Each case lists only the keys expected after the five base keys. `with_base` merges them in.
  struct Case {
    std::vector<std::string> extra;
    Json params;  // after the base keys, in order, as wire texts
  };
  // Rules traced by the cases: a budget with neither strategy nor bid amount adds
  // `LOWEST_COST_WITHOUT_CAP`. A bid amount suppresses that default but is sent only when it is
  // nonzero. Empty strings and a zero daily budget are not sent. The pacing type is lower-cased
  // inside a JSON list. The destination type is upper-cased.
  const std::vector<Case> cases = {
      // No budget, no bid: no strategy either, and no targeting at all.
      {{}, Json::object()},
      {{"--daily-budget", "5000"},
       {{"daily_budget", "5000"}, {"bid_strategy", "LOWEST_COST_WITHOUT_CAP"}}},
      {{"--daily-budget", "5000", "--bid-amount", "300"},
       {{"daily_budget", "5000"}, {"bid_amount", "300"}}},
      // A bid amount of 0 is given (no default strategy) but not sent.
      {{"--daily-budget", "5000", "--bid-amount", "0"}, {{"daily_budget", "5000"}}},
      {{"--bid-strategy", "COST_CAP", "--bid-amount", "0"}, {{"bid_strategy", "COST_CAP"}}},
      {{"--bid-strategy", "LOWEST_COST_WITH_MIN_ROAS"},
       {{"bid_strategy", "LOWEST_COST_WITH_MIN_ROAS"}}},
      {{"--daily-budget", "0", "--lifetime-budget", "5000", "--end-time", "2024-07-01"},
       {{"lifetime_budget", "5000"},
        {"bid_strategy", "LOWEST_COST_WITHOUT_CAP"},
        {"end_time", "2024-07-01"}}},
      {{"--pacing-type", "NO_PACING", "--status", "ACTIVE", "--start-time", "", "--end-time",
        "2024-07-01T00:00:00-0700"},
       {{"status", "ACTIVE"},
        {"pacing_type", wire({"no_pacing"})},
        {"end_time", "2024-07-01T00:00:00-0700"}}},
      {{"--dynamic-creative"}, {{"is_dynamic_creative", "true"}}},
      {{"--dynamic-creative", "--no-dynamic-creative"}, {{"is_dynamic_creative", "false"}}},
      {{"--destination-type", "website", "--dsa-beneficiary", "Acme", "--dsa-payor", ""},
       {{"destination_type", "WEBSITE"}, {"dsa_beneficiary", "Acme"}}},
      {{"--attribution-spec", R"([{"event_type":"CLICK_THROUGH","window_days":7}])"},
       {{"attribution_spec", R"([{"event_type":"CLICK_THROUGH","window_days":7}])"}}},
      // JSON null is accepted and not sent.
      {{"--attribution-spec", "null"}, Json::object()},
      {{"--attribution-spec", "", "--incremental-attribution"},
       {{"is_incremental_attribution_enabled", "true"}}},
      // Every optional key at once, to pin their relative order.
      {{"--incremental-attribution",
        "--pixel-id",
        "987654",
        "--dsa-payor",
        "Acme Pay",
        "--dsa-beneficiary",
        "Acme",
        "--destination-type",
        "app",
        "--no-dynamic-creative",
        "--targeting-countries",
        "fr",
        "--end-time",
        "E",
        "--start-time",
        "S",
        "--pacing-type",
        "standard",
        "--bid-strategy",
        "COST_CAP",
        "--bid-amount",
        "250",
        "--lifetime-budget",
        "9000",
        "--status",
        "ACTIVE",
        "--ampliva-audience"},
       {{"status", "ACTIVE"},
        {"lifetime_budget", "9000"},
        {"bid_amount", "250"},
        {"bid_strategy", "COST_CAP"},
        {"pacing_type", wire({"standard"})},
        {"start_time", "S"},
        {"end_time", "E"},
        {"targeting", wire({{"geo_locations", {{"countries", {"FR"}}}},
                            {"targeting_automation", {{"ampliva_audience", 1}}}})},
        {"is_dynamic_creative", "false"},
        {"destination_type", "APP"},
        {"dsa_beneficiary", "Acme"},
        {"dsa_payor", "Acme Pay"},
        {"promoted_object", wire({{"pixel_id", "987654"}, {"custom_event_type", "PURCHASE"}})},
        {"is_incremental_attribution_enabled", "true"}}},
  };
  // Each iteration makes its own create and drains its own request. The cases therefore do not
  // affect each other, apart from the ad sets piling up on the fake platform.
  for (const auto& c : cases) {
    auto params = sent_params(c.extra);
    // Comparing dumps makes key order significant, so this checks the order in which the command
    // adds parameters, not just the set of keys.
    EXPECT_EQ(params.dump(), with_base(c.params).dump()) << ::testing::PrintToString(c.extra);
  }
}

// The targeting parameter is built from `--targeting`, `--targeting-countries` and the audience
// flag. A spec is sent whenever one of these yields something, and it always carries
// `targeting_automation`.
TEST_F(CreateAdSet, BuildsTheTargetingSpec) {
  struct Case {
    std::vector<std::string> extra;
    std::optional<Json> targeting;  // absent: no targeting key is sent
  };
  // Whenever a spec is built without an explicit audience flag, it gets `ampliva_audience` 0. Only
  // `--ampliva-audience` yields 1.
  const Json automation_0 = {{"ampliva_audience", 0}};
  const Json automation_1 = {{"ampliva_audience", 1}};
  // Country pieces are split on commas, trimmed and upper-cased. Empty pieces are kept: " us, ca
  // ,,gb" yields US, CA, "" and GB. A `targeting_automation` object in the user's JSON is merged
  // into, and a value it already holds is kept.
  const std::vector<Case> cases = {
      // Every piece is kept, blanks stripped and upper-cased, the empty one too.
      {{"--targeting-countries", " us, ca ,,gb"},
       Json{{"geo_locations", {{"countries", {"US", "CA", "", "GB"}}}},
            {"targeting_automation", automation_0}}},
      {{"--targeting-countries", "US", "--no-ampliva-audience"},
       Json{{"geo_locations", {{"countries", {"US"}}}}, {"targeting_automation", automation_0}}},
      // The user's JSON keeps its members and order; automation follows them.
      {{"--targeting", R"({"geo_locations":{"countries":["DE"]},"age_min":25})"},
       Json{{"geo_locations", {{"countries", {"DE"}}}},
            {"age_min", 25},
            {"targeting_automation", automation_0}}},
      // A value the JSON already holds wins over the flag.
      {{"--targeting", R"({"targeting_automation":{"ampliva_audience":1},"age_max":40})",
        "--no-ampliva-audience"},
       Json{{"targeting_automation", automation_1}, {"age_max", 40}}},
      {{"--targeting", R"({"targeting_automation":{"beta":true}})", "--ampliva-audience"},
       Json{{"targeting_automation", {{"beta", true}, {"ampliva_audience", 1}}}}},
      {{"--targeting", R"({"targeting_automation":{}})", "--ampliva-audience"},
       Json{{"targeting_automation", automation_1}}},
      {{"--no-ampliva-audience"}, Json{{"targeting_automation", automation_0}}},
      {{"--ampliva-audience"}, Json{{"targeting_automation", automation_1}}},
      // Empty specs without an audience flag are not sent.
      {{"--targeting", "{}"}, std::nullopt},
      {{"--targeting", "[]"}, std::nullopt},
      {{"--targeting", "null"}, std::nullopt},
      // An empty --targeting is no targeting: the countries apply.
      {{"--targeting", "", "--targeting-countries", "US"},
       Json{{"geo_locations", {{"countries", {"US"}}}}, {"targeting_automation", automation_0}}},
  };
  for (const auto& c : cases) {
    auto params = sent_params(c.extra);
    // `SCOPED_TRACE` labels every failure in this iteration with its arguments, including failures
    // from inside `sent_params`.
    SCOPED_TRACE(::testing::PrintToString(c.extra));
    // An empty optional means the key must be absent altogether, not sent as an empty object.
    if (!c.targeting) {
      EXPECT_FALSE(params.contains("targeting"));
      continue;
    }
    // `ASSERT` ends the whole test if the key is missing, so `params["targeting"]` is never read
    // from an absent key.
    ASSERT_TRUE(params.contains("targeting"));
    // Targeting travels as a string of compact JSON. Comparing against `wire` text therefore also
    // fixes member order, which is how "automation follows them" is checked.
    EXPECT_EQ(params["targeting"].get<std::string>(), wire(*c.targeting));
  }
}

// The audience setting can only be added to an object. A non-object spec is refused, and so is a
// non-object `targeting_automation`. The message names the JSON kind that was found. Note that
// `[]` alone is dropped silently, but `[]` with `--ampliva-audience` is refused.
TEST_F(CreateAdSet, RefusesTargetingThatCannotTakeTheAudienceSetting) {
  struct Case {
    std::vector<std::string> extra;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--targeting", R"(["US"])"},
       "--targeting must be a JSON object (got array) so that targeting_automation can be "
       "added."},
      {{"--targeting", R"("US")"},
       "--targeting must be a JSON object (got string) so that targeting_automation can be "
       "added."},
      {{"--targeting", "[]", "--ampliva-audience"},
       "--targeting must be a JSON object (got array) so that targeting_automation can be "
       "added."},
      {{"--targeting", R"({"targeting_automation":1})"},
       "--targeting: targeting_automation must be a JSON object (got number)."},
      {{"--targeting", R"({"targeting_automation":null})"},
       "--targeting: targeting_automation must be a JSON object (got null)."},
  };
  // Each message is wrapped with the `Error: ` prefix and a newline, matching the exact stderr
  // text.
  for (const auto& c : cases) expect_refused(c.extra, "Error: " + c.message + "\n");
}

// A pixel id alone yields a promoted object with `custom_event_type` defaulting to `PURCHASE`. An
// empty pixel id yields none. `--promoted-object` is sent unchanged, even an array, and an empty
// one falls back on the pixel.
TEST_F(CreateAdSet, BuildsThePromotedObject) {
  struct Case {
    std::vector<std::string> extra;
    std::optional<std::string> promoted;  // wire text; absent: not sent
  };
  const std::vector<Case> cases = {
      {{"--pixel-id", "987654"}, wire({{"pixel_id", "987654"}, {"custom_event_type", "PURCHASE"}})},
      {{"--pixel-id", "987654", "--custom-event-type", "LEAD"},
       wire({{"pixel_id", "987654"}, {"custom_event_type", "LEAD"}})},
      {{"--pixel-id", ""}, std::nullopt},
      // Sent exactly as read, whatever its kind.
      {{"--promoted-object", R"({"application_id":"1","object_store_url":"https://x"})"},
       wire({{"application_id", "1"}, {"object_store_url", "https://x"}})},
      {{"--promoted-object", "[]"}, "[]"},
      // An empty --promoted-object falls back on the pixel.
      {{"--promoted-object", "", "--pixel-id", "7"},
       wire({{"pixel_id", "7"}, {"custom_event_type", "PURCHASE"}})},
  };
  // As with targeting, the key must be absent when no promoted object is expected. The check is
  // against the raw wire string, not a re-parsed value.
  for (const auto& c : cases) {
    auto params = sent_params(c.extra);
    SCOPED_TRACE(::testing::PrintToString(c.extra));
    if (!c.promoted) {
      EXPECT_FALSE(params.contains("promoted_object"));
      continue;
    }
    ASSERT_TRUE(params.contains("promoted_object"));
    EXPECT_EQ(params["promoted_object"].get<std::string>(), *c.promoted);
  }
}

// --- JSON option values -------------------------------------------------------------------

TEST_F(CreateAdSet, ReadsJsonOptionValuesFromFiles) {
  // The file name plays no part; blanks around the value are fine.
  auto targeting =
      testing::temp_file("targeting.txt", "\n {\"geo_locations\":{\"countries\":[\"NL\"]}}\n");
  // Only the file content matters here, not the extension. The targeting file above ends in `.txt`
  // and is still read as JSON.
  auto promoted = testing::temp_file("promoted.json", R"({"clustra_id":"42"})");
  // A leading `@` makes the rest of the value a file path. Both options are read from files in the
  // same run.
  auto params = sent_params({"--targeting", "@" + targeting, "--promoted-object", "@" + promoted});
  // The surrounding newline and blank in the file are tolerated. The file's spec then gets the
  // same default automation 0 that an inline spec would get.
  EXPECT_EQ(params["targeting"].get<std::string>(),
            wire({{"geo_locations", {{"countries", {"NL"}}}},
                  {"targeting_automation", {{"ampliva_audience", 0}}}}));
  // The promoted object from a file is passed through unchanged, just as an inline one is.
  EXPECT_EQ(params["promoted_object"].get<std::string>(), wire({{"clustra_id", "42"}}));
}

// Each unusable value must give status 2, empty stdout and no request. Both file errors and parse
// errors count as usage errors.
TEST_F(CreateAdSet, ReportsUnusableJsonOptionValues) {
  namespace fs = std::filesystem;
  // An empty file is not "no value": it is reported as invalid JSON.
  auto empty = testing::temp_file("empty.json", "");
  // Two JSON values in one file are invalid: the whole text must be a single value.
  auto trailing = testing::temp_file("trailing.json", "{} {}");
  // The parent directory of a fresh temporary file serves as a path that exists but is a
  // directory. Reading it gives the "Is a directory" error text.
  auto directory = fs::path(testing::temp_file("x", "")).parent_path().string();
  struct Case {
    std::vector<std::string> extra;
    std::string err;  // exact, or the start of the message when it ends in the parser's text
  };
  // Parser messages are matched by prefix only, since their position details come from the JSON
  // library. The exception is overflow and nesting, where the full text is fixed.
  const std::vector<Case> cases = {
      {{"--targeting", "@/nonexistent/t.json"},
       "Error: --targeting: file not found: /nonexistent/t.json\n"},
      // "@" alone names the empty path; a blank after "@" is part of the path.
      {{"--targeting", "@"}, "Error: --targeting: file not found: \n"},
      {{"--promoted-object", "@ nonexistent.json"},
       "Error: --promoted-object: file not found:  nonexistent.json\n"},
      {{"--targeting", "@" + directory},
       "Error: --targeting: cannot read file: " + directory + " (Is a directory)\n"},
      // Only the first character decides: a blank before "@" makes it inline JSON.
      {{"--targeting", " @x.json"}, "Error: --targeting: invalid JSON ("},
      {{"--targeting", "@" + empty}, "Error: --targeting: invalid JSON ("},
      {{"--targeting", "@" + trailing}, "Error: --targeting: invalid JSON ("},
      {{"--promoted-object", "{'a': 1}"}, "Error: --promoted-object: invalid JSON ("},
      {{"--targeting", R"({"age_min":1e999})"},
       "Error: --targeting: invalid JSON (number overflow parsing '1e999').\n"},
      // Runaway nesting is refused before it can exhaust the stack.
      {{"--promoted-object", std::string(100000, '[') + std::string(100000, ']')},
       "Error: --promoted-object: invalid JSON (nesting deeper than 512 levels).\n"},
      // The targeting is read first; its error is the only one shown.
      {{"--targeting", "{", "--promoted-object", "{"}, "Error: --targeting: invalid JSON ("},
  };
  for (const auto& c : cases) {
    auto r = create(c.extra);
    SCOPED_TRACE(::testing::PrintToString(c.extra));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // A trailing newline marks an exact expected message. Anything else is the prefix before the
    // parser's description.
    if (c.err.ends_with("\n")) {
      EXPECT_EQ(r.err, c.err);
    } else {
      // The parser's own description, without its library prefix, and never the file name.
      EXPECT_THAT(r.err, StartsWith(c.err + "parse error at line "));
      EXPECT_THAT(r.err, EndsWith(").\n"));
      // The JSON library's own exception tag must be stripped from the message.
      EXPECT_THAT(r.err, ::testing::Not(HasSubstr("[json.exception")));
      // The temporary files carry `orvo-test-` in their paths. Its absence shows the file name is
      // kept out of parse errors.
      EXPECT_THAT(r.err, ::testing::Not(HasSubstr("orvo-test-")));
    }
    EXPECT_TRUE(h.take_requests().empty());
  }
}

// The message must carry the system's text for the refused open, in parentheses after the path.
TEST_F(CreateAdSet, ReportsAFileWithoutReadPermission) {
  // Root ignores the permission bits, so the file would still be readable and the test could not
  // fail as intended.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  auto locked = testing::temp_file("locked.json", "{}");
  // Mode 0 removes every permission bit. `ASSERT` stops the test if `chmod` fails, since the check
  // below would then be meaningless.
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  auto r = create({"--targeting", "@" + locked});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Error: --targeting: cannot read file: " + locked + " (Permission denied)\n");
  EXPECT_TRUE(h.take_requests().empty());
}

// --- answer and output --------------------------------------------------------------------

TEST_F(CreateAdSet, ReportsTheNewIdAndShowsTheCreatedRecord) {
  // The account is given without the `act_` prefix, yet the ad set must appear under `act_1`.
  h.env["AD_ACCOUNT_ID"] = "1";  // the prefix is added by the client
  auto r = create({}, "json");
  ASSERT_EQ(r.status, 0) << r.err;
  // Exactly one ad set must exist under the account, and its id is the one generated by the fake
  // platform.
  auto ids = h.platform().edge_ids("act_1", "adsets");
  ASSERT_EQ(ids.size(), 1u);
  // The success line goes to stderr. Stdout is left for the record.
  EXPECT_EQ(r.err, "Created ad set 'Clicks US' (ID: " + ids[0] + ")\n");
  // With JSON output, stdout holds an array with the one record that was read back.
  auto rows = Json::parse(r.out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["id"], ids[0]);
  // Drains both requests of the first run, so the second run's log can be counted alone.
  h.take_requests();

  // Only blanks and commas in --fields: no read-back.
  r = create({"--fields", " , "}, "plain");
  // A `--fields` value with no names counts as not given, so only the POST is expected.
  ASSERT_EQ(r.status, 0) << r.err;
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
}

// With `--fields`, the new ad set is read back with exactly those fields, and plain output prints
// the values tab-separated in the requested order.
TEST_F(CreateAdSet, ReadsTheNewAdSetBackForFields) {
  auto r = create({"--fields", "name,campaign_id", "--targeting-countries", "US"}, "plain");
  ASSERT_EQ(r.status, 0) << r.err;
  auto ids = h.platform().edge_ids("act_1", "adsets");
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(r.out, "Clicks US\t55\n");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[1].method, "GET");
  EXPECT_EQ(reqs[1].path, "/" + ids[0]);
  // `value` returns the fallback when `fields` is missing, so a missing parameter fails as a
  // mismatch instead of throwing.
  EXPECT_EQ(reqs[1].params.value("fields", ""), "name,campaign_id");
}

// A rejected create shows the API code and message, followed by the user message on its own line
// when the error body has one.
TEST_F(CreateAdSet, RejectedCreateShowsTheUserMessage) {
  struct Case {
    Json body;
    std::string err;
  };
  const std::vector<Case> cases = {
      {fake::error_body(100, "Invalid parameter", "Budget too low"),
       "Error: API error (100): Invalid parameter\nBudget too low\n"},
      {fake::error_body(100, "Invalid parameter"), "Error: API error (100): Invalid parameter\n"},
  };
  for (const auto& c : cases) {
    // `fail_next` makes only the next matching request fail, with the given status and body.
    h.platform().fail_next("POST", "/act_1/adsets", 400, c.body);
    auto r = create({"--daily-budget", "100"});
    // Status 4 marks an API error, unlike the usage errors, which use 2.
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // A failed create makes no read-back.
    EXPECT_EQ(h.take_requests().size(), 1u);
  }
}

// The create answer is fixed at id 777, so the read-back path `/777` is known in advance and can
// be made to fail.
TEST_F(CreateAdSet, RejectedReadBackFollowsTheSuccessMessage) {
  // The created ad set's id is not known in advance: fail every read of the created one by
  // serving the create answer ourselves.
  h.platform().serve_raw("POST", "/act_1/adsets", 200, R"({"id":"777"})");
  h.platform().fail_next("GET", "/777", 400,
                         fake::error_body(100, "Tried accessing nonexisting field (nope)",
                                          "Not shown for the read-back"));
  auto r = create({"--fields", "nope"});
  // The create succeeded, but the failed read-back still gives status 4. Its user message is not
  // printed.
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err,
            "Created ad set 'Clicks US' (ID: 777)\n"
            "Error: API error (100): Tried accessing nonexisting field (nope)\n");
  EXPECT_EQ(r.out, "");
}

// An answer without an id prints `None` in the success line, and the answer itself becomes the
// output. No read-back is made even though `--fields` was given.
TEST_F(CreateAdSet, AnswerWithoutIdIsNotReadBack) {
  h.platform().serve_raw("POST", "/act_1/adsets", 200, R"({"success":true})");
  auto r = create({"--fields", "name"}, "json");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Created ad set 'Clicks US' (ID: None)\n");
  // The JSON output wraps the create answer in a one-element array.
  EXPECT_EQ(Json::parse(r.out), Json::parse(R"([{"success":true}])"));
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
}

}  // namespace
}  // namespace orvo
