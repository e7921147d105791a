// The one reader of JSON options: its kinds, its messages, and its limit on files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "commands/shared/json_option.hpp"
#include "support/harness.hpp"

namespace orvo::commands::shared {
namespace {

struct Outcome {
  int status;
  std::string err;
  std::string value;  // the parsed value, compact, when it was accepted
};

Outcome read(const std::string& value, const JsonOption& option) {
  testing::Streams s;
  std::string parsed;
  int status = testing::status_of([&] { parsed = load_json_arg(s.ctx, value, option).dump(); });
  return {status, s.err.str(), parsed};
}

TEST(JsonOption, KindsAndMessages) {
  const std::string list = testing::temp_file("list.json", "[1, 2]");
  struct Case {
    std::string label, value;
    JsonOption option;
    Outcome expected;
  };
  const Case cases[] = {
      {"object", R"( {"a": 1} )", {.flag = "--spec"}, {0, "", R"({"a":1})"}},
      {"any kind from a file", "@" + list, {.flag = "--targeting", .object_only = false},
       {0, "", "[1,2]"}},
      {"only objects", "@" + list, {.flag = "--spec"},
       {2, "Error: --spec: expected a JSON object (e.g. '{...}').\n", ""}},
      {"inline only: @ is text", "@" + list,
       {.flag = "--tracking-specs", .object_only = false, .files = false},
       {2, "Error: --tracking-specs must be valid JSON.\n", ""}},
      {"path normalised", "@./no//such/", {.flag = "--spec"},
       {2, "Error: --spec: file not found: no/such\n", ""}},
      {"path as typed", "@./no//such/", {.flag = "--targeting", .normalise_path = false},
       {2, "Error: --targeting: file not found: ./no//such/\n", ""}},
      {"empty path as typed", "@", {.flag = "--targeting", .normalise_path = false},
       {2, "Error: --targeting: file not found: \n", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Outcome got = read(c.value, c.option);
    EXPECT_EQ(got.status, c.expected.status);
    EXPECT_EQ(got.err, c.expected.err);
    EXPECT_EQ(got.value, c.expected.value);
  }
}

// The parser's description carries the line, the column and the offset for every option.
TEST(JsonOption, InvalidJsonNamesWhereItFailed) {
  for (bool any : {false, true}) {
    Outcome got = read("{\"a\": x}", {.flag = "--f", .object_only = !any});
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.err.rfind("Error: --f: invalid JSON (", 0), 0u) << got.err;
    EXPECT_NE(got.err.find("line 1, column 7"), std::string::npos) << got.err;
    EXPECT_NE(got.err.find("(char 6)"), std::string::npos) << got.err;
  }
}

// Special files and huge files end with a clear message instead of exhausting memory; a pipe
// below the limit reads like a plain file.
TEST(JsonOption, FilesHaveALimit) {
  Outcome zero = read("@/dev/zero", {.flag = "--spec"});
  EXPECT_EQ(zero.status, 2);
  EXPECT_EQ(zero.err, "Error: --spec: file too large: /dev/zero (more than 8 MiB)\n");

  const std::string sparse = testing::temp_file("sparse.json", "");
  std::filesystem::resize_file(sparse, std::uintmax_t{1} << 30);
  Outcome big = read("@" + sparse, {.flag = "--spec"});
  EXPECT_EQ(big.status, 2);
  EXPECT_NE(big.err.find("file too large"), std::string::npos) << big.err;

  // Exactly 8 MiB is read; one byte more is refused. Padding after the value keeps it JSON.
  const std::size_t limit = std::size_t{8} << 20;
  const std::string value = R"({"a":1})";
  const std::string at_limit =
      testing::temp_file("limit.json", value + std::string(limit - value.size(), ' '));
  Outcome fits = read("@" + at_limit, {.flag = "--spec"});
  EXPECT_EQ(fits.status, 0) << fits.err;
  EXPECT_EQ(fits.value, value);
  const std::string over =
      testing::temp_file("over.json", value + std::string(limit - value.size() + 1, ' '));
  Outcome refused = read("@" + over, {.flag = "--spec"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err.rfind("Error: --spec: file too large: ", 0), 0u) << refused.err;

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "{\"p\":1}", 7), 7);
  ::close(fds[1]);
  Outcome piped = read("@/dev/fd/" + std::to_string(fds[0]), {.flag = "--spec"});
  ::close(fds[0]);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.value, R"({"p":1})");
}

}  // namespace
}  // namespace orvo::commands::shared
