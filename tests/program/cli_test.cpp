// The built program as a user runs it: help, version, usage errors and their statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/harness.hpp"

namespace orvo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

// Every test here uses it: a token, and an API address where no platform answers, so a command
// that sends a request ends with status 1, as the last test shows.
const Environment ENV{{"ACCESS_TOKEN", "test-token"}, {"ORVO_API_URL", "http://127.0.0.1:9/v1"}};

TEST(Program, HelpOnStdout) {
  auto root = run_binary({"--help"}, ENV);
  EXPECT_EQ(root.status, 0);
  EXPECT_THAT(root.out, StartsWith("Usage: orvo [OPTIONS] COMMAND [ARGS]...\n"));
  // The ads group stands first under the heading, followed by the padding of the command column.
  EXPECT_THAT(root.out, HasSubstr("\nCommands:\n  ads  "));
  EXPECT_EQ(root.err, "");

  auto ads = run_binary({"ads", "--help"}, ENV);
  EXPECT_EQ(ads.status, 0);
  EXPECT_THAT(ads.out, StartsWith("Usage: orvo ads [OPTIONS] COMMAND [ARGS]...\n"));
  // The command column is as wide as the longest group name.
  EXPECT_THAT(ads.out, ::testing::ContainsRegex("\n  campaign +Manage campaigns\\.\n"));
  // The option column has a fixed width: --help is followed by padding up to its description.
  EXPECT_THAT(ads.out, HasSubstr("  --help                Show this message and exit.\n"));
}

TEST(Program, BareInvocationShowsHelpOnStderr) {
  auto r = run_binary({}, ENV);
  // A bare call is a usage error: status 2, with the help on stderr rather than stdout.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, StartsWith("Usage: orvo [OPTIONS] COMMAND [ARGS]...\n"));
}

TEST(Program, Version) {
  auto r = run_binary({"--version"}, ENV);
  EXPECT_EQ(r.status, 0);
  // MatchesRegex must match the whole of stdout, so nothing but the one version line may be
  // printed.
  EXPECT_THAT(r.out, MatchesRegex("orvo, version [0-9.]+\n"));
}

TEST(Program, UsageErrorsEndWithStatusTwo) {
  auto missing = run_binary({"ads", "campaign", "get"}, ENV);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "Usage: orvo ads campaign get [OPTIONS] CAMPAIGN_ID\n"
            "Try 'orvo ads campaign get --help' for help.\n"
            "\n"
            "Error: Missing argument 'CAMPAIGN_ID'.\n");

  auto unknown = run_binary({"ads", "nosuchgroup", "list"}, ENV);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_THAT(unknown.err, HasSubstr("Error: No such command 'nosuchgroup'.\n"));

  // A hexadecimal number is refused as an integer, and the message names both spellings of the
  // option.
  auto integer = run_binary({"ads", "campaign", "list", "--limit", "0x10"}, ENV);
  EXPECT_EQ(integer.status, 2);
  EXPECT_THAT(integer.err, HasSubstr("Error: Invalid value for '-l' / '--limit': '0x10' is not a "
                                     "valid integer.\n"));
}

// The dynamic loader's trace names every library it maps: help must not map the HTTP library,
// a request must.
TEST(Program, HttpLibraryIsLoadedOnlyForARequest) {
  Environment traced = ENV;
  // Makes the dynamic loader write each file it opens to stderr, which the assertions below
  // search.
  traced["LD_DEBUG"] = "files";
  auto help = run_binary({"ads", "campaign", "list", "--help"}, traced);
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.err, Not(HasSubstr("libcurl")));

  auto request = run_binary({"ads", "campaign", "get", "1"}, traced);
  // Status 1 because the platform in ENV is unreachable; the library is still mapped on the way to
  // that failure.
  EXPECT_EQ(request.status, 1);
  EXPECT_THAT(request.err, HasSubstr("libcurl.so.4"));
}

TEST(Program, UnreachablePlatformLeavesStdoutEmpty) {
  auto r = run_binary({"ads", "campaign", "get", "1"}, ENV);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, StartsWith("Error: cannot reach the platform at "));
}

}  // namespace
}  // namespace orvo::testing
