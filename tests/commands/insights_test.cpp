/*
 * Checks `ads insights get`, which builds one GET request on an insights edge from its options and
 * the configured account. It prints the platform's body as received instead of reformatting it.
 * The tests pin the query parameters and their order, refusals before any request (status 2), API
 * errors (status 4), and masking of the access token however the body spells it. They also cover
 * how a body that is not valid JSON is quoted back instead of printed. Each case uses a fresh
 * Harness, sets AD_ACCOUNT_ID, registers a canned response, runs the command and inspects the
 * status, both streams and the recorded requests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/harness.hpp"

namespace orvo {
namespace {

using fake::Json;
using ::testing::HasSubstr;
using testing::Harness;

// The default for the fields parameter, matching the help text; the query tests append it last
// whenever a case leaves fields unset.
const std::string DEFAULT_METRICS = "spend,impressions,clicks,ctr,cpc,reach";

// A body with odd spacing, non-ASCII text and a link to more pages: printed byte for byte,
// and the link is never followed.
const std::string RAW_BODY =
    "{\"data\": [ {\"spend\":\"12.50\", \"campaign_name\":\"\xc3\xa9t\xc3\xa9\"} ],\n"
    "  \"paging\":{\"cursors\":{\"after\":\"QVFI\"},\"next\":\"http://127.0.0.1:1/v1/x\"}}";

TEST(InsightsGet, DefaultQueryPrintsTheBodyAsReceived) {
  // The same body comes back for table, json and plain, so --output has no effect here; the single
  // recorded request shows that paging.next is never followed.
  for (std::string format : {"table", "json", "plain"}) {
    SCOPED_TRACE(format);
    Harness h;
    h.env["AD_ACCOUNT_ID"] = "123";
    h.platform().serve_raw("GET", "/act_123/insights", 200, RAW_BODY);
    auto r = h.run({"--output", format, "ads", "insights", "get"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, RAW_BODY + "\n");
    EXPECT_EQ(r.err, "");
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].path, "/act_123/insights");
    // Every value travels as text, the limit included, and fields comes last.
    EXPECT_EQ(reqs[0].params, Json({{"level", "account"},
                                    {"limit", "50"},
                                    {"date_preset", "last_30d"},
                                    {"time_increment", "all_days"},
                                    {"fields", DEFAULT_METRICS}}));
  }
}

// A body is printed as received but for the token, masked however the body writes it (the
// fake platform's token is "test-token"): in place, or the whole string written again where
// only its decoded text shows the token.
TEST(InsightsGet, TheTokenIsMaskedInWhateverFormTheBodyHoldsIt) {
  struct Case {
    std::string body, out;
    // Defaults to the fake platform's token; a case overrides it when its body hides a different
    // one.
    std::string token = "test-token";
  };
  const std::vector<Case> cases{
      {R"({"data": [ {"note":"by \u0074est-token", "n":1} ]})",
       R"({"data": [ {"note":"by ***", "n":1} ]})"},
      {R"({"paging":{"next":"http:\/\/h\/x?access_token=%74%65%73%74%2D%74%6F%6B%65%6E&a=B"}})",
       R"({"paging":{"next":"http:\/\/h\/x?access_token=***&a=B"}})"},
      {R"({"next": "http:\/\/h?t=\u0025\u0037\u0034est-token", "\u00e9": 2})",
       R"({"next": "http://h?t=***", "\u00e9": 2})"},
      // A backslash written as an escape starts an escape in the decoded text.
      {R"({"m":"\u005Cu0074ok3n\/YZ"})", R"({"m":"***"})", "tok3n/YZ"},
      {R"({"m":"\u005cu0074ok3n\/YZ"})", R"({"m":"***"})", "tok3n/YZ"},
      // A literal that holds the token is written again, a lone surrogate in it as U+FFFD;
      // another is printed as received.
      {R"({"next": "h?t=\u0025\u0037\u0034est-token \ud83d", "n": "\ud83d"})",
       R"({"next": "h?t=*** )" "\xef\xbf\xbd" R"(", "n": "\ud83d"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The harness is built with the case's token, so masking is checked against that token.
    Harness h(c.token);
    h.env["AD_ACCOUNT_ID"] = "1";
    h.platform().serve_raw("GET", "/act_1/insights", 200, c.body);
    auto r = h.run({"ads", "insights", "get"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out + "\n");
  }
}

// JSON is printed as received, judged by JSON's grammar: a lone surrogate escape and a number
// beyond a double's range are valid JSON, though the reader refuses them.
TEST(InsightsGet, ValidJsonIsPrintedAsReceivedWhateverItHolds) {
  // The cases are a lone surrogate escape, a number past a double's range, and three bytes ahead
  // of the object with reversed surrogates and a huge negative exponent. Each is printed byte for
  // byte, leading bytes included, with status 0 and nothing on stderr.
  for (std::string body : {R"({"data":[{"ad_name":"Sale \ud83d"}]})",
                           R"({"data":[{"spend":1e400}]})",
                           "\xef\xbb\xbf{\"data\":[{\"ad_name\":\"\\udc00\\ud83d x\", "
                           "\"spend\":-1E+99999}]}"}) {
    Harness h;
    h.env["AD_ACCOUNT_ID"] = "1";
    h.platform().serve_raw("GET", "/act_1/insights", 200, body);
    auto r = h.run({"ads", "insights", "get"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, body + "\n");
    EXPECT_EQ(r.err, "");
  }
}

// Only JSON is printed as received. Anything else could drive the terminal: it is an answer not
// understood, quoted escaped, with what is wrong with it. A JSON text may hold DEL and C1
// controls, which are escaped.
TEST(InsightsGet, ABodyThatIsNotJsonIsNotUnderstood) {
  struct Case {
    std::string body;
    int status;
    std::string out, err;
  };
  // The shared prefix; when the body is not empty, a colon and the body follow, with control and
  // invalid bytes written as \x escapes.
  auto refused = [](const std::string& reason) {
    return "Error: API error (200): the platform's answer was not understood (" + reason + ")";
  };
  const std::string expected = refused("expected JSON");
  const std::vector<Case> cases{
      {"\x1b]0;title\x07\x1b[2J{\"data\":[]}", 4, "",
       expected + R"(: \x1b]0;title\x07\x1b[2J{"data":[]})" "\n"},
      {"{\"data\":[", 4, "", expected + ": {\"data\":[\n"},
      {"", 4, "", expected + "\n"},
      // The library's reader ends a text at a NUL byte; what follows it is not JSON either.
      {std::string("{\"data\":[]}\0\x1b[2J", 16), 4, "",
       expected + R"(: {"data":[]}\x00\x1b[2J)" "\n"},
      {"{\"data\":" + std::string(600, '[') + std::string(600, ']') + "}", 4, "",
       refused("nesting deeper than 512 levels") + ": {\"data\":" + std::string(192, '[') +
           "\n"},
      {"{\"data\":[{\"ad_name\":\"bad \xc0\x9b\"}]}", 4, "",
       refused("not valid UTF-8") + R"(: {"data":[{"ad_name":"bad \xc0\x9b"}]})" "\n"},
      {"{\"a\":\"\xc2\x9b" "2J\x7f\xc2\xa0\"}", 0, R"({"a":"\u009b2J\u007f)" "\xc2\xa0\"}\n", ""},
      // Both ends of the C1 range.
      {"{\"a\":\"\xc2\x80\xc2\x9f\"}", 0, R"({"a":"\u0080\u009f"})" "\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 40));
    Harness h;
    h.env["AD_ACCOUNT_ID"] = "1";
    // Served as text/plain; the status 0 cases still print as JSON, so the declared type does not
    // decide, the bytes do.
    h.platform().serve_raw("GET", "/act_1/insights", 200, c.body, "text/plain");
    auto r = h.run({"ads", "insights", "get"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(InsightsGet, QueryFromOptions) {
  struct Case {
    std::string account;
    std::vector<std::string> options;
    std::string path;
    Json params;  // wire texts, in order
  };
  // Parameters every query carries before overrides; the level depends on which id option wins.
  auto base = [](const std::string& level) {
    return Json({{"level", level}, {"limit", "50"}, {"date_preset", "last_30d"},
                 {"time_increment", "all_days"}});
  };
  // Overrides assign in place, so an existing key keeps its position; fields is added last with
  // the default only when a case did not set it.
  auto with = [](Json params, const Json& extra) {
    for (auto& [k, v] : extra.items()) params[k] = v;
    if (!params.contains("fields")) params["fields"] = DEFAULT_METRICS;
    return params;
  };
  // An ad id beats a campaign id, and a tranzo id beats one too; an empty --ad-id counts as
  // absent. The prefix check is case-sensitive, so "ACT_9" becomes act_ACT_9. Dates are not
  // validated: a since after its until and a slash format both pass, and time_range takes
  // date_preset's slot. Weekly maps to "7" and daily to "1", while monthly stays a word.
  // Breakdowns are lowercased with duplicates kept. Sort becomes a one-item array and is dropped
  // when empty. Fields "," yields an empty value without falling back to the default. Limits 0 and
  // -7 pass unchecked.
  const std::vector<Case> cases{
      // Node and level: ad > ad set > campaign > account.
      {"1", {"--ad-id", "1", "--campaign-id", "2"}, "/1/insights", with(base("ad"), {})},
      {"1", {"--tranzo-id", "3", "--campaign-id", "2"}, "/3/insights", with(base("tranzo"), {})},
      {"1", {"--campaign-id", "2"}, "/2/insights", with(base("campaign"), {})},
      {"1", {"--ad-id", "", "--campaign-id", "2"}, "/2/insights", with(base("campaign"), {})},
      {"act_9", {}, "/act_9/insights", with(base("account"), {})},
      {"ACT_9", {}, "/act_ACT_9/insights", with(base("account"), {})},
      // A complete date pair replaces the preset; dates travel as typed.
      {"1",
       {"--since", "2024-01-31", "--until", "2024/01/01", "--date-preset", "last_7d"},
       "/act_1/insights",
       with(Json({{"level", "account"},
                  {"limit", "50"},
                  {"time_range", R"({"since":"2024-01-31","until":"2024/01/01"})"},
                  {"time_increment", "all_days"}}),
            {})},
      {"1", {"--since", "", "--until", ""}, "/act_1/insights", with(base("account"), {})},
      // Choices ignore case and are handed on as declared.
      {"1", {"--date-preset", "LAST_7D"}, "/act_1/insights",
       with(base("account"), {{"date_preset", "last_7d"}})},
      {"1", {"--time-increment", "weekly"}, "/act_1/insights",
       with(base("account"), {{"time_increment", "7"}})},
      {"1", {"--time-increment", "DAILY"}, "/act_1/insights",
       with(base("account"), {{"time_increment", "1"}})},
      {"1", {"--time-increment", "Monthly"}, "/act_1/insights",
       with(base("account"), {{"time_increment", "monthly"}})},
      {"1", {"--breakdown", "age", "--breakdown", "COUNTRY", "--breakdown", "age"},
       "/act_1/insights", with(base("account"), {{"breakdowns", R"(["age","country","age"])"}})},
      {"1", {"--sort", "spend_descending"}, "/act_1/insights",
       with(base("account"), {{"sort", R"(["spend_descending"])"}})},
      {"1", {"--sort", ""}, "/act_1/insights", with(base("account"), {})},
      // Metrics: stripped, empty pieces dropped, duplicates kept, no fall-back.
      {"1", {"--fields", " spend, ,clicks ,spend"}, "/act_1/insights",
       with(base("account"), {{"fields", "spend,clicks,spend"}})},
      {"1", {"--fields", ","}, "/act_1/insights", with(base("account"), {{"fields", ""}})},
      {"1", {"-l", "0"}, "/act_1/insights", with(base("account"), {{"limit", "0"}})},
      {"1", {"--limit", "-7"}, "/act_1/insights", with(base("account"), {{"limit", "-7"}})},
      // Everything at once: the parameters keep their order.
      {"1",
       {"--sort", "impressions_ascending", "--breakdown", "gender", "--fields", "reach",
        "--until", "2024-02-01", "--since", "2024-01-01", "--time-increment", "monthly",
        "--tranzo-id", "77", "--limit", "5"},
       "/77/insights",
       Json({{"level", "tranzo"},
             {"limit", "5"},
             {"time_range", R"({"since":"2024-01-01","until":"2024-02-01"})"},
             {"time_increment", "monthly"},
             {"breakdowns", R"(["gender"])"},
             {"sort", R"(["impressions_ascending"])"},
             {"fields", "reach"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.params.dump());
    Harness h;
    h.env["AD_ACCOUNT_ID"] = c.account;
    h.platform().serve_raw("GET", c.path, 200, R"({"data":[]})");
    std::vector<std::string> args{"ads", "insights", "get"};
    // Options follow the subcommand words, as a user would type them.
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto r = h.run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"data\":[]}\n");
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].path, c.path);
    EXPECT_EQ(reqs[0].params, c.params) << reqs[0].params.dump();
  }
}

TEST(InsightsGet, RefusedBeforeAnyRequest) {
  const std::string missing_account =
      "Error: No ad account configured.\n"
      "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.\n";
  const std::string pair = "Error: --since and --until must be used together.\n";
  struct Case {
    std::optional<std::string> account;
    std::vector<std::string> options;
    std::string err;
  };
  // The third case shows the account check runs before the date-pair check. In the last case, an
  // empty --until counts as missing, so the pair is incomplete.
  const std::vector<Case> cases{
      {std::nullopt, {}, missing_account},
      {"", {"--campaign-id", "2"}, missing_account},
      {std::nullopt, {"--since", "2024-01-01"}, missing_account},  // the account check is first
      {"1", {"--since", "2024-01-01"}, pair},
      {"1", {"--until", "2024-01-31"}, pair},
      {"1", {"--since", "2024-01-01", "--until", ""}, pair},
  };
  for (const Case& c : cases) {
    Harness h;
    if (c.account) h.env["AD_ACCOUNT_ID"] = *c.account;
    std::vector<std::string> args{"ads", "insights", "get"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto r = h.run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(h.take_requests().empty());
  }

  // Unknown choices and a non-integer limit fail option parsing with status 2 and no request;
  // stderr is not checked here.
  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
           {"--date-preset", "last_year"},
           {"--time-increment", "hourly"},
           {"--breakdown", "region"},
           {"--limit", "abc"}}) {
    Harness h;
    h.env["AD_ACCOUNT_ID"] = "1";
    std::vector<std::string> args{"ads", "insights", "get"};
    args.insert(args.end(), bad.begin(), bad.end());
    auto r = h.run(args);
    EXPECT_EQ(r.status, 2) << bad[0];
    EXPECT_TRUE(h.take_requests().empty());
  }
}

TEST(InsightsGet, RejectionReportsTheUserMessage) {
  struct Case {
    Json body;
    std::string err;
  };
  // When the error carries a user message, it is printed on its own line after the code line;
  // otherwise the report is one line.
  const std::vector<Case> cases{
      {fake::error_body(100, "Invalid parameter", "Pick a shorter date range."),
       "Error: API error (100): Invalid parameter\nPick a shorter date range.\n"},
      {fake::error_body(100, "Invalid parameter"), "Error: API error (100): Invalid parameter\n"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.env["AD_ACCOUNT_ID"] = "1";
    h.platform().fail_next("GET", "/act_1/insights", 400, c.body);
    auto r = h.run({"ads", "insights", "get"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }

  // An error member of another shape is still reported, never a crash.
  for (Json body : {Json({{"error", "quota exceeded"}}), Json({{"error", {1, 2}}}),
                    Json({{"error", {{"message", "Bad"}, {"code", 1},
                                     {"error_user_msg", {{"text", "x"}}}}}})}) {
    Harness h;
    h.env["AD_ACCOUNT_ID"] = "1";
    h.platform().fail_next("GET", "/act_1/insights", 400, body);
    auto r = h.run({"ads", "insights", "get"});
    EXPECT_EQ(r.status, 4) << body.dump();
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, ::testing::StartsWith("Error: API error ("));
    // Exactly one line ends the report, so none of these shapes adds a user-message line; the
    // third body's error_user_msg object is not printed.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// Help with every run of blanks and line breaks made one blank: option help is wrapped.
std::string flat(const std::string& text) {
  std::string out;
  for (char c : text) {
    bool blank = c == ' ' || c == '\n';
    // A blank following a blank is skipped, so "a \n  b" becomes "a b". A leading run still yields
    // one space because the check needs an earlier character. Tabs are not folded.
    if (blank && !out.empty() && out.back() == ' ') continue;
    out += blank ? ' ' : c;
  }
  return out;
}

TEST(InsightsHelp, TextsAndDefaults) {
  Harness h;
  auto r = h.run({"ads", "insights", "--help"});
  EXPECT_EQ(r.status, 0);
  // The surrounding newlines require the sentence to stand on a line of its own.
  EXPECT_THAT(r.out, HasSubstr("\n  Query ad performance insights.\n"));

  r = h.run({"ads", "insights", "get", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("Usage: orvo ads insights get [OPTIONS]\n\n"
                               "  Query ad performance insights. Prints the raw Velora API "
                               "response.\n"));
  // Flattening lets each fragment below match across the line breaks the help wrapper inserts.
  const std::string options = flat(r.out);
  for (std::string text :
       {"--date-preset [today|yesterday|last_3d|last_7d|last_14d|last_30d|last_90d|this_month|"
        "last_month] Predefined date range. [default: last_30d]",
        "--since TEXT Start date (YYYY-MM-DD). Overrides",
        "--time-increment [daily|weekly|monthly|all_days] Time granularity for results. "
        "[default: all_days]",
        "--breakdown [age|gender|country|publisher_platform|device_platform|platform_position|"
        "impression_device] Add a breakdown dimension (repeatable).",
        "--fields TEXT Comma-separated list of metrics to include. "
        "[default: spend,impressions,clicks,ctr,cpc,reach]",
        "--campaign-id TEXT Filter to a specific campaign. --tranzo-id TEXT Filter to a "
        "specific ad set. --ad-id TEXT Filter to a specific ad.",
        "--sort TEXT Sort order (e.g. \"spend_descending\", \"impressions_ascending\").",
        "-l, --limit INTEGER Maximum number of rows to return. [default: 50]"}) {
    EXPECT_THAT(options, HasSubstr(text));
  }
}

}  // namespace
}  // namespace orvo
