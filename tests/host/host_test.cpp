// The command host: global options, the environment, and how endings become exit statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>

#include "api/client.hpp"
#include "cli/cli.hpp"
#include "host/host.hpp"
#include "output/output.hpp"
#include "sdk/sdk.hpp"

namespace orvo {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Quotes a present value so an empty one shows as '' and stays distinct from an absent one, shown
// as none.
std::string shown(const std::optional<std::string>& v) { return v ? "'" + *v + "'" : "none"; }

// A group only these tests mount: it shows the context and ends in every way a command can.
void mount_probe(cli::Group& ads) {
  auto& probe = ads.group("probe", "Probe the host.");
  probe.command("context", "Show the context.").action([](Context& ctx) {
    ctx.io.out << "output=" << shown(ctx.output) << " account=" << shown(ctx.ad_account_id)
               << " business=" << shown(ctx.business_id) << "\n";
  });
  // Each HOW prints "partial" and then ends in its own way, so a case shows both the status and
  // whether output written before the failure is kept; "done" matches no branch and returns
  // normally.
  auto& raise = probe.command("raise", "End in one way.");
  auto how = raise.argument("HOW");
  raise.action([how](Context& ctx) {
    ctx.io.out << "partial\n";
    const std::string& h = *how;
    if (h == "exit") throw Exit{3};
    if (h == "api")
      throw sdk::TessalyRequestError(400, R"({"error":{"code":190,"message":"Bad token"}})", "GET",
                                     "/me");
    if (h == "config") throw api::MissingAccessToken();
    if (h == "identifier") throw sdk::InvalidIdentifier();
    if (h == "transport") throw sdk::TransportError("127.0.0.1:9", "Connection refused");
    if (h == "timeout") throw sdk::TransportTimeout("127.0.0.1:9", "no answer");
    if (h == "unknown") throw sdk::OutcomeUnknown("127.0.0.1:9", "reset", "POST", "/c1", false);
    if (h == "dots") throw sdk::InvalidIdentifier("..");
    if (h == "runtime") throw std::runtime_error("disk full");
    if (h == "other") throw 42;
  });
  auto& say = probe.command("say", "Print a text in small pieces, then fail with it.");
  auto text = say.argument("TEXT");
  say.action([text](Context& ctx) {
    for (std::size_t i = 0; i < text->size(); i += 2) ctx.io.out << text->substr(i, 2);
    ctx.io.out << "\n";
    output::echo_error(ctx.io, *text);
    throw Exit{3};
  });
}
// Mounts the probe group under "ads" for every run in this test binary, which is why ads help
// lists it.
const cli::Registration probe_registration{"probe", &mount_probe};

struct Outcome {
  int status;
  std::string out, err;
};

// Runs the whole program with captured stdout and stderr and an empty stdin, returning the status
// and both texts.
Outcome run_orvo(const std::vector<std::string>& args, const Environment& env = {}) {
  std::ostringstream out, err;
  std::istringstream in;
  Io io{out, err, in};
  int status = run(args, env, io);
  return {status, out.str(), err.str()};
}

TEST(Host, EndingsBecomeStatuses) {
  struct Case {
    std::string how;
    int status;
    std::string out, err;
  };
  // The transport, timeout and unknown cases expect empty stdout although the action printed
  // "partial", so output already written is dropped on those endings but kept on the others.
  for (const auto& c : std::vector<Case>{
           {"done", 0, "partial\n", ""},
           {"exit", 3, "partial\n", ""},
           {"api", 4, "partial\n", "Error: API error (190): Bad token\n"},
           {"identifier", 2, "partial\n", "Error: "},
           {"config", 2, "partial\n", "Error: No access token configured.\n"},
           {"transport", 1, "",
            "Error: cannot reach the platform at 127.0.0.1:9: Connection refused\n"},
           {"timeout", 1, "", "Error: the platform at 127.0.0.1:9 did not answer in time: no answer\n"},
           {"unknown", 1, "",
            "Error: the connection to the platform at 127.0.0.1:9 failed before an answer: reset\n"
            "The change (POST /c1) may or may not have been made; check before trying again.\n"},
           {"dots", 2, "partial\n", "Error: '..' cannot address a platform object.\n"},
           {"runtime", 1, "partial\n", "Error: disk full\n"},
           {"other", 1, "partial\n", "Error: unexpected failure\n"}}) {
    auto r = run_orvo({"ads", "probe", "raise", c.how});
    EXPECT_EQ(r.status, c.status) << c.how;
    EXPECT_EQ(r.out, c.out) << c.how;
    // Only the start of stderr is compared, since some endings add more lines; an expected empty
    // stderr is then checked exactly below.
    EXPECT_THAT(r.err, StartsWith(c.err)) << c.how;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << c.how;
    }
  }
}

TEST(Host, UsageErrorsEndBeforeTheCommandRuns) {
  // The unknown option fails the parse before the action runs, so nothing reaches stdout.
  auto r = run_orvo({"ads", "probe", "raise", "exit", "--bogus"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Usage: orvo ads probe raise [OPTIONS] HOW\n"
            "Try 'orvo ads probe raise --help' for help.\n"
            "\n"
            "Error: No such option: --bogus\n");
}

TEST(Host, OptionsWinOverTheEnvironment) {
  struct Case {
    std::vector<std::string> args;
    Environment env;
    std::string shown;
  };
  const Environment env{{"AD_ACCOUNT_ID", "act_env"}, {"BUSINESS_ID", "b_env"}};
  // An empty environment value counts as set ('' rather than none), an empty "--ad-account-id="
  // overrides the environment, and "JSON" is accepted and shown as 'json'.
  for (const auto& c : std::vector<Case>{
           {{"ads"}, {}, "output='table' account=none business=none"},
           {{"ads"}, env, "output='table' account='act_env' business='b_env'"},
           {{"ads"}, {{"AD_ACCOUNT_ID", ""}}, "output='table' account='' business=none"},
           {{"ads", "--ad-account-id", "act_1", "--business-id", "b_1"}, env,
            "output='table' account='act_1' business='b_1'"},
           {{"ads", "--ad-account-id=", "--business-id="}, env,
            "output='table' account='' business=''"},
           {{"--output", "JSON", "ads"}, {}, "output='json' account=none business=none"},
           {{"--output=plain", "ads"}, {}, "output='plain' account=none business=none"}}) {
    auto args = c.args;
    args.insert(args.end(), {"probe", "context"});
    auto r = run_orvo(args, c.env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.shown + "\n") << ::testing::PrintToString(c.args);
  }
}

TEST(Host, GlobalOptionsAreCheckedWhereTheyBelong) {
  // The bad value is reported with the root usage line, since --output belongs to the top level.
  auto wrong = run_orvo({"--output", "xml", "ads", "probe", "context"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_THAT(wrong.err, StartsWith("Usage: orvo [OPTIONS] COMMAND [ARGS]...\n"));
  EXPECT_THAT(wrong.err, HasSubstr("Error: Invalid value for '--output': 'xml' is not one of "
                                   "'table', 'json', 'plain'.\n"));

  // Placed after the command, --output is not an option of that command and counts as unknown.
  auto misplaced = run_orvo({"ads", "probe", "context", "--output", "json"});
  EXPECT_EQ(misplaced.status, 2);
  EXPECT_THAT(misplaced.err, HasSubstr("Error: No such option: --output\n"));
}

TEST(Host, VersionAndHelp) {
  auto version = run_orvo({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.out, ::testing::MatchesRegex("orvo, version [0-9]+\\.[0-9]+\\.[0-9]+\n"));

  auto help = run_orvo({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("  --output [table|json|plain]  Output format.  [default: table]\n"));
  EXPECT_THAT(help.out, HasSubstr("\n  ads  "));

  auto ads = run_orvo({"ads", "--help"});
  EXPECT_THAT(ads.out, HasSubstr("  --ad-account-id TEXT"));
  EXPECT_THAT(ads.out, HasSubstr("AD_ACCOUNT_ID"));
  EXPECT_THAT(ads.out, HasSubstr("BUSINESS_ID"));
  EXPECT_THAT(ads.out, HasSubstr("\n  probe  Probe the host.\n"));
}

// Whatever a command prints, and however it ends, the token never shows.
TEST(Host, TheTokenIsNeverPrinted) {
  const Environment env{{"ACCESS_TOKEN", "EAAsecret7"}};
  // The text goes out in two-character pieces, so masking must work across writes: "EAAEAAsecret7"
  // keeps its leading "EAA" and masks the token, while the trailing "EAAsecre" falls short of the
  // token and stays.
  auto r = run_orvo({"ads", "probe", "say", "a=EAAsecret7&b=EAAEAAsecret7EAAsecre"}, env);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "a=***&b=EAA***EAAsecre\n");
  EXPECT_EQ(r.err, "Error: a=***&b=EAA***EAAsecre\n");

  auto usage = run_orvo({"ads", "probe", "say", "x", "EAAsecret7"}, env);
  EXPECT_EQ(usage.status, 2);
  // The extra argument is echoed in the usage error, and it is masked there as well.
  EXPECT_THAT(usage.err, HasSubstr("Error: Got unexpected extra argument (***)\n"));

  // With an empty token there is nothing to mask, so the text is printed as given.
  auto unfiltered = run_orvo({"ads", "probe", "say", "EAAsecret7"}, {{"ACCESS_TOKEN", ""}});
  EXPECT_EQ(unfiltered.out, "EAAsecret7\n");

  // A token too short to be a secret rewrites nothing: ids and the version stay as they are.
  const Environment short_token{{"ACCESS_TOKEN", "1"}};
  auto id = run_orvo({"ads", "probe", "say", "120001"}, short_token);
  EXPECT_EQ(id.out, "120001\n");
  EXPECT_EQ(id.err, "Error: 120001\n");
  // The version contains a '1', yet a one-character token leaves it unchanged.
  EXPECT_EQ(run_orvo({"--version"}, short_token).out, run_orvo({"--version"}).out);
  EXPECT_THAT(run_orvo({"--version"}, short_token).out, HasSubstr("1"));
}

// A stream that takes nothing, like a full disk.
struct FullBuf : std::streambuf {
  // Both write paths accept nothing, so every write through this buffer fails as it would on a
  // full disk.
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(Host, LostOutputIsAFailureButAClosedPipeIsNot) {
  struct Case {
    std::optional<int> cause;
    int status;
    std::string err;
  };
  for (const auto& c : std::vector<Case>{
           {ENOSPC, 1, "Error: cannot write the output: No space left on device\n"},
           {std::nullopt, 1, "Error: cannot write the output\n"},
           {EPIPE, 0, ""}}) {
    FullBuf full;
    std::ostream out(&full);
    std::ostringstream err;
    std::istringstream in;
    int cause = c.cause.value_or(0);
    // The last member points at the cause of a failed write, or is null when none is known: ENOSPC
    // adds its system message, no cause gives the bare message, and EPIPE ends with status 0 and
    // no message.
    Io io{out, err, in, false, false, c.cause ? &cause : nullptr};
    EXPECT_EQ(run({"--version"}, {}, io), c.status) << cause;
    EXPECT_EQ(err.str(), c.err) << cause;
  }
}

// The second run passes no options, so seeing the defaults again shows that the first run's output
// format and account did not carry over.
TEST(Host, NothingSurvivesBetweenRuns) {
  EXPECT_EQ(run_orvo({"--output", "json", "ads", "--ad-account-id", "a", "probe", "context"}).out,
            "output='json' account='a' business=none\n");
  EXPECT_EQ(run_orvo({"ads", "probe", "context"}).out,
            "output='table' account=none business=none\n");
}

}  // namespace
}  // namespace orvo
