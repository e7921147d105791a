// Help pages: layout of groups and commands, rewrapping, no-rewrap blocks, summaries.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.hpp"
#include "cli/node.hpp"

namespace orvo::cli {
namespace {

class Help : public ::testing::Test {
 protected:
  // The sample group's text writes the two characters backslash and b on a line of their own,
  // while the list command below splices in the real backspace character between raw strings; both
  // pages expect the Examples block that follows to keep its line breaks and inner indentation
  // instead of being rewrapped.
  Help() {
    Group& sample = program.root().group("ads", "Ads.").group("sample", R"(Manage sample things.

        \b
        Examples:
            orvo ads sample list
            orvo ads sample get 123456
        )");
    // The first paragraph is longer than one help line, so the expected page shows it rewrapped at
    // a word boundary, while the trailing ordinary paragraph after the kept block is rewrapped
    // again.
    Command& list = sample.command("list", R"(List things in the account, one row per thing, with the columns that the default field list names, wrapping this long first paragraph.

        )" "\b" R"(
        Examples:
            orvo ads sample list
            orvo ads sample list --limit 25

        A second paragraph that is ordinary text and gets rewrapped to the width of the help page, like the first one.
        )");
    // With show_default the page appends "[default: 10]", and because the help column starts at
    // column 34 the joined text no longer fits, so the default moves onto its own continuation
    // line.
    list.integer({.names = "-l,--limit", .help = "Maximum number of things to return.",
                  .show_default = true},
                 10);
    list.text({.names = "--fields",
               .help = "Comma-separated list of API fields to fetch, overriding the default set "
                       "(e.g. 'name,status,created_time'). Names are passed straight to the API, "
                       "which errors on unknown fields."});
    // The choice list becomes the metavar "[ACTIVE|PAUSED]" and required adds "  [required]" after
    // the help text.
    list.choice({.names = "--status", .help = "Only things in this status.", .required = true},
                {"ACTIVE", "PAUSED"});
    list.flag_pair({.names = "--shared/--no-shared", .help = "Share the budget."});
    // For a flag pair the shown default is the name of the side that the default selects, without
    // dashes, so true renders as "[default: mode]".
    list.flag_pair({.names = "--mode/--no-mode", .help = "Mode.", .show_default = true}, true);
    // The datetime metavar lists all three accepted formats and is wider than the name column, so
    // its help text starts on the next line at the column's indent.
    list.datetime({.names = "--since", .help = "Start of the reporting period."});
    list.multi_file({.names = "--images", .help = "Image paths. Repeat the flag for each image."});
    // A list default is shown with its items joined by ", ", giving "[default: a, b]".
    list.multi_text({.names = "--tags", .help = "Tags.", .show_default = true}, {"a", "b"});
    list.number({.names = "--bid", .help = "Bid."});
    list.flag({.names = "-f,--force", .help = "Skip confirmation prompt."});
    // An option without help text prints only its names, with no padding after them.
    list.flag({.names = "--quiet"});

    Command& get = sample.command(
        "get",
        "Get details for a specific thing, addressed by its identifier, and show them as one row "
        "of a table.");
    get.argument("THING_ID");
    get.optional_argument("ACCOUNT_ID");
    // The name is wider than the name column, so the summary drops to the next line; only the
    // first sentence, "Short one.", is kept.
    sample.command("a-very-long-command-name-indeed", "Short one. Second sentence.");
    // Without a full stop, the summary is cut at a word boundary and ends in "...".
    sample.command("cut",
                   "This summary has no full stop and goes on and on past the limit of the column "
                   "for sure");
  }

  // Appends --help to the given words, parses with fresh streams, and requires status 0 and an
  // empty stderr, so every page returned here is the stdout text.
  std::string help(std::vector<std::string> args) {
    args.push_back("--help");
    std::ostringstream out, err;
    std::istringstream in;
    Io io{out, err, in};
    EXPECT_EQ(program.parse(args, io), 0);
    EXPECT_EQ(err.str(), "");
    return out.str();
  }

  // Member initialisers run before the constructor body, so the program exists when the
  // constructor adds groups to its root.
  Program program{"orvo", "Root help."};
};

// The commands are listed in name order, not in the order they were declared, and each summary is
// shortened to fit one row.
TEST_F(Help, GroupListsItsCommandsWithSummaries) {
  EXPECT_EQ(help({"ads", "sample"}),
            "Usage: orvo ads sample [OPTIONS] COMMAND [ARGS]...\n"
            "\n"
            "  Manage sample things.\n"
            "\n"
            "  Examples:\n"
            "      orvo ads sample list\n"
            "      orvo ads sample get 123456\n"
            "\n"
            "Options:\n"
            "  --help  Show this message and exit.\n"
            "\n"
            "Commands:\n"
            "  a-very-long-command-name-indeed\n"
            "                                  Short one.\n"
            "  cut                             This summary has no full stop and goes...\n"
            "  get                             Get details for a specific thing,...\n"
            "  list                            List things in the account, one row...\n");
}

// Options appear in the order they were declared, and --help is always added last.
TEST_F(Help, CommandShowsEveryOptionKind) {
  EXPECT_EQ(help({"ads", "sample", "list"}),
            "Usage: orvo ads sample list [OPTIONS]\n"
            "\n"
            "  List things in the account, one row per thing, with the columns that the\n"
            "  default field list names, wrapping this long first paragraph.\n"
            "\n"
            "  Examples:\n"
            "      orvo ads sample list\n"
            "      orvo ads sample list --limit 25\n"
            "\n"
            "  A second paragraph that is ordinary text and gets rewrapped to the width of\n"
            "  the help page, like the first one.\n"
            "\n"
            "Options:\n"
            "  -l, --limit INTEGER             Maximum number of things to return.\n"
            "                                  [default: 10]\n"
            "  --fields TEXT                   Comma-separated list of API fields to fetch,\n"
            "                                  overriding the default set (e.g.\n"
            "                                  'name,status,created_time'). Names are\n"
            "                                  passed straight to the API, which errors on\n"
            "                                  unknown fields.\n"
            "  --status [ACTIVE|PAUSED]        Only things in this status.  [required]\n"
            "  --shared / --no-shared          Share the budget.\n"
            "  --mode / --no-mode              Mode.  [default: mode]\n"
            "  --since [%Y-%m-%d|%Y-%m-%dT%H:%M:%S|%Y-%m-%d %H:%M:%S]\n"
            "                                  Start of the reporting period.\n"
            "  --images FILE                   Image paths. Repeat the flag for each image.\n"
            "  --tags TEXT                     Tags.  [default: a, b]\n"
            "  --bid FLOAT                     Bid.\n"
            "  -f, --force                     Skip confirmation prompt.\n"
            "  --quiet\n"
            "  --help                          Show this message and exit.\n");
}

// A required argument appears bare in the usage line and an optional one appears in brackets; a
// command with only arguments lists just --help under Options.
TEST_F(Help, ArgumentsAppearInTheUsageLine) {
  EXPECT_EQ(help({"ads", "sample", "get"}),
            "Usage: orvo ads sample get [OPTIONS] THING_ID [ACCOUNT_ID]\n"
            "\n"
            "  Get details for a specific thing, addressed by its identifier, and show them\n"
            "  as one row of a table.\n"
            "\n"
            "Options:\n"
            "  --help  Show this message and exit.\n");
}

// Rewrapping follows the usual text-wrapping rules: hyphenated words may break after a
// hyphen, words longer than a line are cut, and runs of blanks inside a line are kept.
TEST(WrapText, BreaksLikeTheUsualTextWrapper) {
  using detail::wrap_text;
  // "use the --ad-account-id" needs 23 columns, so the long word is split after its hyphen at
  // "--ad-", which fits in 20.
  EXPECT_EQ(wrap_text("use the --ad-account-id option", 20, "", "", false),
            "use the --ad-\naccount-id option");
  // A 12-letter word at width 5 is cut into "abcde" and "fghij"; the remaining "kl" plus " xy"
  // fills exactly 5 columns.
  EXPECT_EQ(wrap_text("abcdefghijkl xy", 5, "", "", false), "abcde\nfghij\nkl xy");
  // The five blanks inside the line survive, and both indent arguments prefix the single output
  // line with two spaces.
  EXPECT_EQ(wrap_text("Examples:     orvo ads study list", 78, "  ", "  ", false),
            "  Examples:     orvo ads study list");
  // With the last argument true, the text is handled paragraph by paragraph: "a\nb" joins into "a
  // b", the line holding only the backspace is dropped, and the block after it keeps its lines
  // with the two-space indent added in front.
  EXPECT_EQ(wrap_text("a\nb\n\n\b\n  kept  as\n    is\n\nc d", 78, "  ", "  ", true),
            "  a b\n\n    kept  as\n      is\n\n  c d");
}

TEST(CleanDoc, RemovesTheCommonMarginButNotTheFirstLine) {
  // The first line is left out when the margin is measured, so the body's 4-space margin comes off
  // and "      indented" keeps 2 spaces; the trailing blank line is dropped.
  EXPECT_EQ(detail::clean_doc("First line.\n\n    Body\n      indented\n    "),
            "First line.\n\nBody\n  indented");
  // A leading empty line is dropped and the shared 3-space margin is removed from both remaining
  // lines.
  EXPECT_EQ(detail::clean_doc("\n   Only lines\n   with margin\n"), "Only lines\nwith margin");
}

}  // namespace
}  // namespace orvo::cli
