// Parsing one command line: option kinds, arguments, and the usage errors (status 2).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/cli.hpp"
#include "support/harness.hpp"

namespace orvo::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// `orvo ads sample run`, declared by each test.
struct Tree {
  // Members initialise in declaration order, so each reference below can bind to the level
  // declared just above it, and io is built after the three streams it refers to.
  Program program{"orvo", "Root."};
  Group& ads = program.root().group("ads", "Ads.");
  Group& sample = ads.group("sample", "Sample things.");
  Command& run = sample.command("run", "Run it.");
  std::ostringstream out, err;
  std::istringstream in;
  Io io{out, err, in};

  // Parses `orvo ads sample run <args>`; -1 when the command was selected.
  int parse(std::vector<std::string> args, bool prefix = true) {
    // With prefix false a test spells the whole path itself, which lets it aim errors at the ads
    // or sample level.
    if (prefix) args.insert(args.begin(), {"ads", "sample", "run"});
    // The parser gives no status when a command was selected to run, so -1 marks that outcome
    // apart from 0 (help or version printed) and 2 (usage error).
    return program.parse(args, io).value_or(-1);
  }
  // The message of a usage error.
  std::string error() const {
    auto s = err.str();
    // Skips the 7 characters of "Error: " and drops the final newline. For "Usage: …\n\nError: No
    // such option: --x\n" the result is "No such option: --x". With no such marker, the whole
    // stderr text is returned inside the angle-bracket note.
    auto at = s.find("Error: ");
    return at == std::string::npos ? "<no error in: " + s + ">" : s.substr(at + 7, s.size() - at - 8);
  }
};

TEST(Integers, DecimalOnlyNegativeInEverySpelling) {
  struct Case {
    std::vector<std::string> args;
    std::int64_t value;
  };
  // Covers the default when the option is absent, a negative value given through each spelling
  // (separate, after "=", attached to -l), "010" read as decimal 10, the last occurrence winning,
  // and both int64 bounds.
  for (const auto& c : std::vector<Case>{{{}, 10},
                                         {{"-l", "-5"}, -5},
                                         {{"--limit", "-5"}, -5},
                                         {{"--limit=-5"}, -5},
                                         {{"-l-5"}, -5},
                                         {{"-l", "010"}, 10},
                                         {{"-l", "1", "--limit", "2"}, 2},
                                         {{"-l", "9223372036854775807"}, INT64_MAX},
                                         {{"-l", "-9223372036854775808"}, INT64_MIN}}) {
    Tree t;
    auto limit = t.run.integer({.names = "-l,--limit"}, 10);
    EXPECT_EQ(t.parse(c.args), -1) << t.err.str();
    EXPECT_EQ(*limit, c.value) << ::testing::PrintToString(c.args);
  }
}

TEST(Integers, AnythingElseIsAUsageError) {
  // Each text fails as a whole, including hex, exponent form, a leading blank and values one past
  // either int64 bound; the message quotes the text exactly as typed.
  for (std::string bad : {"1.5", "", "0x10", "9223372036854775808", "-9223372036854775809", "1e3",
                          " 5", "five"}) {
    Tree t;
    t.run.integer({.names = "-l,--limit"});
    EXPECT_EQ(t.parse({"--limit", bad}), 2);
    EXPECT_EQ(t.error(), "Invalid value for '-l' / '--limit': '" + bad + "' is not a valid integer.");
  }
  Tree t;
  t.run.integer({.names = "-l,--limit"});
  // An empty value after "=" is taken as the value itself, so it is checked as an integer and
  // fails.
  EXPECT_EQ(t.parse({"--limit="}), 2) << "an empty inline value is the empty text";
  EXPECT_EQ(t.error(), "Invalid value for '-l' / '--limit': '' is not a valid integer.");
}

TEST(Numbers, DecimalNumbers) {
  Tree t;
  auto bid = t.run.number({.names = "--bid"});
  EXPECT_EQ(t.parse({"--bid", "-1.25"}), -1);
  EXPECT_EQ(*bid, -1.25);

  Tree absent;
  auto none = absent.run.number({.names = "--bid"});
  EXPECT_EQ(absent.parse({}), -1);
  // A number option without a default stays an empty optional when it is not given.
  EXPECT_FALSE(none->has_value());

  Tree bad;
  bad.run.number({.names = "--bid"});
  // A comma as decimal separator is refused.
  EXPECT_EQ(bad.parse({"--bid", "1,5"}), 2);
  EXPECT_EQ(bad.error(), "Invalid value for '--bid': '1,5' is not a valid float.");
}

TEST(Texts, AbsentEmptyAndValueStayApart) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> value;
  };
  // An empty optional means the option was absent, and "" means an empty value was given. A
  // separate value is taken as it is even when it starts with a dash or repeats the option's own
  // spelling.
  for (const auto& c : std::vector<Case>{{{}, std::nullopt},
                                         {{"--name="}, ""},
                                         {{"--name", ""}, ""},
                                         {{"--name", "-x"}, "-x"},
                                         {{"--name", "--name="}, "--name="},
                                         {{"--name=a=b"}, "a=b"},
                                         {{"--name", "a", "--name", "b"}, "b"}}) {
    Tree t;
    auto name = t.run.text({.names = "--name"});
    EXPECT_EQ(t.parse(c.args), -1) << t.err.str();
    EXPECT_EQ(*name, c.value) << ::testing::PrintToString(c.args);
  }
}

TEST(Texts, EmptyInlineValueDoesNotTakeTheNextArgument) {
  Tree t;
  auto name = t.run.text({.names = "--name"});
  // "--name=" already carries its value, so "foo" is left over as a positional word, and the run
  // command takes none.
  EXPECT_EQ(t.parse({"--name=", "foo"}), 2);
  EXPECT_EQ(t.error(), "Got unexpected extra argument (foo)");
}

TEST(Texts, DefaultWhenAbsent) {
  Tree t;
  auto status = t.run.text({.names = "--status"}, "PAUSED");
  EXPECT_EQ(t.parse({}), -1);
  EXPECT_EQ(*status, "PAUSED");
}

TEST(Choices, ListSpellingIsHandedOn) {
  struct Case {
    bool ignore_case;
    std::string typed;
    std::optional<std::string> value;  // absent: refused
  };
  // With ignore_case the declared spelling is what comes through, so "PaUsEd" yields "PAUSED"; a
  // prefix such as "PAUSE" is still refused.
  for (const auto& c : std::vector<Case>{{false, "PAUSED", "PAUSED"},
                                         {false, "paused", std::nullopt},
                                         {true, "paused", "PAUSED"},
                                         {true, "PaUsEd", "PAUSED"},
                                         {true, "PAUSE", std::nullopt}}) {
    Tree t;
    auto status = t.run.choice({.names = "--status"}, {"ACTIVE", "PAUSED"}, c.ignore_case);
    int rc = t.parse({"--status", c.typed});
    if (c.value) {
      EXPECT_EQ(rc, -1) << c.typed;
      EXPECT_EQ(*status, c.value);
    } else {
      EXPECT_EQ(rc, 2) << c.typed;
      EXPECT_EQ(t.error(), "Invalid value for '--status': '" + c.typed +
                               "' is not one of 'ACTIVE', 'PAUSED'.");
    }
  }
}

TEST(Choices, MessagesQuoteLikeTheUsualRepr) {
  Tree t;
  t.run.choice({.names = "--mode"}, {"ONLY"});
  EXPECT_EQ(t.parse({"--mode", "it's"}), 2);
  // A value that contains a single quote is shown in double quotes, and with only one choice the
  // message reads "is not 'ONLY'" instead of "is not one of".
  EXPECT_EQ(t.error(), "Invalid value for '--mode': \"it's\" is not 'ONLY'.");
}

TEST(Choices, MissingRequiredChoiceListsTheChoices) {
  Tree t;
  t.run.choice({.names = "--objective", .required = true}, {"SALES", "LEADS"});
  EXPECT_EQ(t.parse({}), 2);
  // A missing required choice lists each choice on its own tab-indented line, with a comma after
  // each one except the last.
  EXPECT_EQ(t.error(), "Missing option '--objective'. Choose from:\n\tSALES,\n\tLEADS");
}

TEST(Flags, SwitchesAndPairs) {
  struct Case {
    std::vector<std::string> args;
    bool force;
    std::optional<bool> shared;
  };
  // A pair without a default stays empty unless one of its spellings appears; when several appear,
  // the last one decides.
  for (const auto& c : std::vector<Case>{{{}, false, std::nullopt},
                                         {{"-f"}, true, std::nullopt},
                                         {{"--force", "--shared"}, true, true},
                                         {{"--no-shared"}, false, false},
                                         {{"--shared", "--no-shared"}, false, false},
                                         {{"--no-shared", "--shared"}, false, true},
                                         {{"--shared", "--no-shared", "--shared"}, false, true}}) {
    Tree t;
    auto force = t.run.flag({.names = "-f,--force"});
    auto shared = t.run.flag_pair({.names = "--shared/--no-shared"});
    EXPECT_EQ(t.parse(c.args), -1);
    EXPECT_EQ(*force, c.force) << ::testing::PrintToString(c.args);
    EXPECT_EQ(*shared, c.shared) << ::testing::PrintToString(c.args);
  }
}

TEST(Flags, PairWithDefault) {
  Tree t;
  // The default given to a pair applies only when neither spelling appears; "--no-on" overrides
  // it.
  auto on = t.run.flag_pair({.names = "--on/--no-on"}, true);
  EXPECT_EQ(t.parse({}), -1);
  EXPECT_TRUE(*on);
  Tree off;
  auto on2 = off.run.flag_pair({.names = "--on/--no-on"}, true);
  EXPECT_EQ(off.parse({"--no-on"}), -1);
  EXPECT_FALSE(*on2);
}

TEST(Flags, TakeNoValue) {
  Tree t;
  t.run.flag({.names = "-f,--force"});
  // A plain flag refuses an inline "=value" rather than ignoring it.
  EXPECT_EQ(t.parse({"--force=yes"}), 2);
  EXPECT_EQ(t.error(), "Option '--force' does not take a value.");
}

TEST(Repeatable, OneValuePerOccurrence) {
  Tree t;
  auto titles = t.run.multi_text({.names = "--titles"});
  // The last argument turns on ignore case, so "shop_now" is stored as "SHOP_NOW".
  auto ctas = t.run.multi_choice({.names = "--ctas"}, {"SHOP_NOW", "LEARN_MORE"}, true);
  auto tags = t.run.multi_text({.names = "--tags"}, {"x", "y"});
  EXPECT_EQ(t.parse({"--titles", "a", "--ctas", "shop_now", "--titles", "", "--ctas",
                     "LEARN_MORE"}),
            -1)
      << t.err.str();
  EXPECT_EQ(*titles, (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(*ctas, (std::vector<std::string>{"SHOP_NOW", "LEARN_MORE"}));
  // The default list applies only when the option never appears; if it appears, its values are
  // collected instead.
  EXPECT_EQ(*tags, (std::vector<std::string>{"x", "y"})) << "defaults when absent";

  Tree swallow;
  swallow.run.multi_text({.names = "--titles"});
  // Each occurrence takes exactly one value, so "b" is left over as an extra positional word.
  EXPECT_EQ(swallow.parse({"--titles", "a", "b"}), 2);
  EXPECT_EQ(swallow.error(), "Got unexpected extra argument (b)");

  Tree bad;
  bad.run.multi_choice({.names = "--ctas"}, {"SHOP_NOW"});
  // One bad value among several occurrences fails the whole parse, naming only that value.
  EXPECT_EQ(bad.parse({"--ctas", "SHOP_NOW", "--ctas", "BUY"}), 2);
  EXPECT_EQ(bad.error(), "Invalid value for '--ctas': 'BUY' is not 'SHOP_NOW'.");
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creates a file, a symlink to it and an empty subdirectory, all in the directory the file was
    // placed in; TearDown removes that whole directory.
    image = std::filesystem::path(testing::temp_file("a.png", "png"));
    dir = image.parent_path();
    std::filesystem::create_symlink(image, dir / "link.png");
    std::filesystem::create_directory(dir / "sub");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path image, dir;
};

TEST_F(Files, HandedOnAbsoluteWithLinksResolved) {
  auto cwd = std::filesystem::current_path();
  // Moves into "sub" so that "../link.png" and "../a.png" are relative paths. The old directory is
  // restored before the ASSERT below, because an ASSERT that fails returns at once and would
  // otherwise leave the process in the temporary directory.
  std::filesystem::current_path(dir / "sub");
  Tree t;
  auto one = t.run.file({.names = "--image"});
  auto many = t.run.multi_file({.names = "--images"});
  int rc = t.parse({"--image", "../link.png", "--images", "../a.png", "--images",
                    (dir / "link.png").string()});
  std::filesystem::current_path(cwd);
  ASSERT_EQ(rc, -1) << t.err.str();
  // Every spelling, whether relative, absolute or through the symlink, must come out as this one
  // canonical absolute path.
  auto real = std::filesystem::canonical(image).string();
  EXPECT_EQ(*one, real);
  EXPECT_EQ(*many, (std::vector<std::string>{real, real}));
}

TEST_F(Files, MissingFilesAndDirectoriesAreRefused) {
  struct Case {
    std::string path, message;
  };
  for (const auto& c : std::vector<Case>{
           {"nope.png", "Invalid value for '--image': File 'nope.png' does not exist."},
           {"", "Invalid value for '--image': File '' does not exist."},
           {(dir / "sub").string(),
            "Invalid value for '--image': File '" + (dir / "sub").string() + "' is a directory."}}) {
    Tree t;
    t.run.multi_file({.names = "--image"});
    // A valid file comes first, so the error shows that each occurrence is checked, not only the
    // first.
    EXPECT_EQ(t.parse({"--image", image.string(), "--image", c.path}), 2);
    EXPECT_EQ(t.error(), c.message);
  }
}

TEST(DateTimes, ThreeFormatsAndRealDatesOnly) {
  struct Case {
    std::string typed;
    std::optional<DateTime> value;
  };
  // Accepted forms include one-digit month, day and time fields, a lowercase "t", any run of
  // blanks between date and time in the space-separated form, and 29 February in 2024 (but not in
  // 2023). Rejected forms include three-digit fields, a year that is not four digits, year 0,
  // out-of-range fields, a trailing blank, a missing seconds field, a zone suffix and other
  // separators.
  for (const auto& c : std::vector<Case>{
           {"2024-03-05", DateTime{2024, 3, 5}},
           {"2024-03-05T07:08:09", DateTime{2024, 3, 5, 7, 8, 9}},
           {"2024-03-05 23:59:59", DateTime{2024, 3, 5, 23, 59, 59}},
           {"2024-3-5", DateTime{2024, 3, 5}},
           {"2024-02-29", DateTime{2024, 2, 29}},
           {"2024-12- 5", DateTime{2024, 12, 5}},
           {"2024-01-31t0:0:0", DateTime{2024, 1, 31, 0, 0, 0}},
           {"2024-01-05 \t\n 7:08:9", DateTime{2024, 1, 5, 7, 8, 9}},
           {"0001-01-01 00:00:00", DateTime{1, 1, 1}},
           {"2023-02-29", std::nullopt},
           {"2024-00-01", std::nullopt},
           {"2024-01-00", std::nullopt},
           {"2024-01-32", std::nullopt},
           {"2024-01- 10", std::nullopt},
           {"2024-01-001", std::nullopt},
           {"2024-1-1T1:1", std::nullopt},
           {"2024-01-01T10:60:00", std::nullopt},
           {"2024-01-01T10:00:60", std::nullopt},
           {"2024-01-01T10:00:000", std::nullopt},
           {"2024-01-01T 10:00:00", std::nullopt},
           {"2024-01-01\u00a010:00:00", std::nullopt},
           {"2024-01-01 ", std::nullopt},
           {"202-01-01", std::nullopt},
           {"20245-01-01", std::nullopt},
           {"2024/01/01", std::nullopt},
           {"\xd9\xa2" "2024-01-01", std::nullopt},
           {"2024-02-30", std::nullopt},
           {"2024-13-01", std::nullopt},
           {"2024-01-01 24:00:00", std::nullopt},
           {"2024-01-01T10:00", std::nullopt},
           {"2024-01-01 10:00:00Z", std::nullopt},
           {"0000-01-01", std::nullopt},
           {"", std::nullopt}}) {
    Tree t;
    auto since = t.run.datetime({.names = "--since"});
    int rc = t.parse({"--since", c.typed});
    if (c.value) {
      EXPECT_EQ(rc, -1) << c.typed;
      EXPECT_EQ(*since, c.value) << c.typed;
    } else {
      EXPECT_EQ(rc, 2) << c.typed;
      EXPECT_EQ(t.error(), "Invalid value for '--since': '" + c.typed +
                               "' does not match the formats '%Y-%m-%d', '%Y-%m-%dT%H:%M:%S', "
                               "'%Y-%m-%d %H:%M:%S'.");
    }
  }
}

// A matcher that recurses per character overflowed the stack here.
TEST(DateTimes, LongValueIsAnOrdinaryUsageError) {
  Tree t;
  t.run.datetime({.names = "--since"});
  // 100,000 trailing blanks must still give the ordinary status 2 and message.
  EXPECT_EQ(t.parse({"--since", "2024-01-01" + std::string(100000, ' ')}), 2);
  // Only the start is compared, because the quoted value is shortened in the message.
  EXPECT_THAT(t.error(), StartsWith("Invalid value for '--since': '2024-01-01 "));
}

// Values quoted in usage errors are cut to a readable length and cannot drive the terminal.
TEST(UsageErrors, QuotedValuesAreBoundedAndPrintable) {
  const std::string long_value(100000, '7');
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const auto& c : std::vector<Case>{
           {{"--limit", long_value + "x"},
            "Invalid value for '--limit': '" + std::string(200, '7') + "\u2026' is not a valid integer."},
           {{"--limit", "1\x1b[2J"}, "Invalid value for '--limit': '1\\x1b[2J' is not a valid integer."},
           {{"--\x1b[2J"}, "No such option: --\\x1b[2J"},
           {{"extra\r", long_value}, "Got unexpected extra arguments (extra\\r " +
                                         std::string(193, '7') + "\u2026)"},
       }) {
    Tree t;
    t.run.integer({.names = "--limit"});
    EXPECT_EQ(t.parse(c.args), 2);
    EXPECT_EQ(t.error(), c.message);
  }
}

TEST(DateTimes, UnixSecondsReadTheValueAsUtc) {
  // Epoch 0 is 1970-01-01, one second earlier gives -1, and 2038-01-19 03:14:08 gives 2147483648,
  // one past the largest signed 32-bit value.
  EXPECT_EQ((DateTime{1970, 1, 1}).unix_seconds_utc(), 0);
  EXPECT_EQ((DateTime{2024, 2, 29, 12, 34, 56}).unix_seconds_utc(), 1709210096);
  EXPECT_EQ((DateTime{1969, 12, 31, 23, 59, 59}).unix_seconds_utc(), -1);
  EXPECT_EQ((DateTime{2038, 1, 19, 3, 14, 8}).unix_seconds_utc(), 2147483648);
}

TEST(Arguments, RequiredOptionalAndSurplus) {
  Tree t;
  auto id = t.run.argument("CAMPAIGN_ID");
  auto account = t.run.optional_argument("ACCOUNT_ID");
  // The first word fills the required argument; the optional one stays empty because nothing is
  // left for it.
  EXPECT_EQ(t.parse({"123"}), -1);
  EXPECT_EQ(*id, "123");
  EXPECT_FALSE(account->has_value());

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const auto& c : std::vector<Case>{
           {{}, "Missing argument 'CAMPAIGN_ID'."},
           {{"1", "2", "x"}, "Got unexpected extra argument (x)"},
           {{"1", "2", "x", "y", "z"}, "Got unexpected extra arguments (x y z)"},
           {{"1", "2", "run"}, "Got unexpected extra argument (run)"},
           {{"1", "--", "2", "--x"}, "Got unexpected extra argument (--x)"}}) {
    Tree u;
    u.run.argument("CAMPAIGN_ID");
    u.run.optional_argument("ACCOUNT_ID");
    EXPECT_EQ(u.parse(c.args), 2);
    EXPECT_EQ(u.error(), c.message);
  }
}

TEST(Arguments, AfterDoubleDashEverythingIsAWord) {
  Tree t;
  auto id = t.run.argument("ID");
  auto force = t.run.flag({.names = "--force"});
  EXPECT_EQ(t.parse({"--", "-5"}), -1) << t.err.str();
  EXPECT_EQ(*id, "-5");
  EXPECT_FALSE(*force);

  Tree sibling;
  sibling.sample.command("other", "Other.");
  sibling.run.argument("ID");
  // A sibling command's name is only a value once run is selected.
  EXPECT_EQ(sibling.parse({"other"}), -1) << "a sibling's name is just a value here";
}

TEST(UsageErrors, PrintUsageHintAndErrorOnStderr) {
  Tree t;
  t.run.argument("CAMPAIGN_ID");
  EXPECT_EQ(t.parse({"--bogus", "1"}), 2);
  EXPECT_EQ(t.out.str(), "");
  // A usage error writes the level's usage line, a hint naming that level's --help, a blank line,
  // and then the message, all on stderr.
  EXPECT_EQ(t.err.str(),
            "Usage: orvo ads sample run [OPTIONS] CAMPAIGN_ID\n"
            "Try 'orvo ads sample run --help' for help.\n"
            "\n"
            "Error: No such option: --bogus\n");
}

TEST(UsageErrors, MessagesAndTheLevelTheyBelongTo) {
  struct Case {
    std::vector<std::string> args;
    std::string usage, message;
  };
  const std::string run = "Usage: orvo ads sample run [OPTIONS]";
  const std::string sample = "Usage: orvo ads sample [OPTIONS] COMMAND [ARGS]...";
  const std::string ads = "Usage: orvo ads [OPTIONS] COMMAND [ARGS]...";
  for (const auto& c : std::vector<Case>{
           {{"ads", "sample", "run", "--x"}, run, "No such option: --x"},
           {{"ads", "sample", "run", "--x=1"}, run, "No such option: --x"},
           {{"ads", "sample", "run", "-fz"}, run, "No such option: -z"},
           {{"ads", "sample", "run", "--limit"}, run, "Option '--limit' requires an argument."},
           {{"ads", "sample", "run", "-l"}, run, "Option '-l' requires an argument."},
           {{"ads", "sample", "run", "--limit", "1"}, run, "Missing option '--name'."},
           {{"ads", "sample", "nope"}, sample, "No such command 'nope'."},
           {{"ads", "nope", "run"}, ads, "No such command 'nope'."},
           {{"ads", "--x", "sample", "run"}, ads, "No such option: --x"},
           {{"ads", "--account", "1"}, ads, "Missing command."},
           // An option takes the next argument, whatever it is.
           {{"ads", "--account", "sample", "run"}, ads, "No such command 'run'."},
           // A level is checked before the levels under it.
           {{"ads", "--x", "sample", "run", "--limit", "x"}, ads, "No such option: --x"},
           {{"ads", "sample", "run", "--limit", "x", "--x"}, run, "No such option: --x"},
           {{"ads", "sample", "run", "--limit", "x"}, run,
            "Invalid value for '-l' / '--limit': 'x' is not a valid integer."}}) {
    Tree t;
    // Adds a text option "--account" at the ads level, so the cases can place an option between
    // group names.
    Command(t.ads.app()).text({.names = "--account"});
    t.run.text({.names = "--name", .required = true});
    t.run.integer({.names = "-l,--limit"});
    t.run.flag({.names = "-f"});
    EXPECT_EQ(t.parse(c.args, false), 2) << ::testing::PrintToString(c.args);
    EXPECT_THAT(t.err.str(), StartsWith(c.usage + "\n")) << ::testing::PrintToString(c.args);
    EXPECT_EQ(t.error(), c.message) << ::testing::PrintToString(c.args);
  }
}

TEST(Groups, WithoutACommandShowTheirHelpOnStderr) {
  // A group reached with no command word prints its own help to stderr and returns 2, without an
  // "Error:" line.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"ads"}, {"ads", "sample"}}) {
    Tree t;
    EXPECT_EQ(t.parse(args, false), 2);
    EXPECT_EQ(t.out.str(), "");
    EXPECT_THAT(t.err.str(), StartsWith("Usage: "));
    EXPECT_THAT(t.err.str(), HasSubstr("\nCommands:\n"));
    EXPECT_THAT(t.err.str(), Not(HasSubstr("Error:")));
  }
}

TEST(HelpOption, OnEveryLevelBeforeValueChecks) {
  // --help wins at any level even when later words are unknown commands, invalid values or a
  // missing required ID.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"ads", "--help"}, {"ads", "sample", "--help", "nope"},
           {"ads", "sample", "run", "--help"}, {"ads", "sample", "run", "--limit", "x", "--help"}}) {
    Tree t;
    t.run.argument("ID");
    t.run.integer({.names = "--limit"});
    EXPECT_EQ(t.parse(args, false), 0) << ::testing::PrintToString(args);
    EXPECT_THAT(t.out.str(), StartsWith("Usage: orvo")) << ::testing::PrintToString(args);
    EXPECT_EQ(t.err.str(), "");
  }
  Tree t;
  // Only the long spelling exists; "-h" is an unknown option.
  EXPECT_EQ(t.parse({"-h"}), 2) << "--help only";
  EXPECT_EQ(t.error(), "No such option: -h");
}

TEST(Version, EagerMessageOnStdout) {
  Tree t;
  // The version option acts as soon as it is read, so the invalid "ads nope" after it is never
  // reached and the status is 0.
  t.program.root_options().version({.names = "--version"}, "orvo, version 9");
  EXPECT_EQ(t.parse({"--version", "ads", "nope"}, false), 0);
  EXPECT_EQ(t.out.str(), "orvo, version 9\n");
}

TEST(Run, BodySeesTheParsedValues) {
  Tree t;
  auto id = t.run.argument("ID");
  std::string seen;
  // The action only runs when program.run is called after a parse that selected run; by then the
  // argument's handle holds "42".
  t.run.action([&](Context&) { seen = *id; });
  ASSERT_EQ(t.parse({"42"}), -1);
  Context ctx{t.io, std::nullopt, std::nullopt, std::nullopt};
  t.program.run(ctx);
  EXPECT_EQ(seen, "42");
}

}  // namespace
}  // namespace orvo::cli
