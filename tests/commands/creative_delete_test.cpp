// creative delete: the name read, the confirmation and the deletion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.hpp"

namespace orvo {
namespace {

using fake::Json;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Harness;
using testing::Result;

// The creative delete tests use no ad account, and each test drains the request log it reads, so
// no case sees another case's requests.
struct CreativeDelete : ::testing::Test {
  Harness h;  // no ad account: delete never needs one

  // Builds the full command line: run({"55"}, "y\n", "json") becomes {"--output", "json", "ads",
  // "creative", "delete", "55"}, with "y\n" as stdin; --output is inserted last, so it lands
  // before "ads".
  Result run(std::vector<std::string> args, const std::string& input = "",
             const std::string& format = "") {
    args.insert(args.begin(), {"ads", "creative", "delete"});
    if (!format.empty()) args.insert(args.begin(), {"--output", format});
    return h.run(args, input);
  }

  // take_requests empties the harness log, so each call returns only the requests made since the
  // previous call, written as "METHOD /path".
  std::vector<std::string> routes() {
    std::vector<std::string> out;
    for (const auto& r : h.take_requests()) out.push_back(r.method + " " + r.path);
    return out;
  }
};

// Every case stores creative 55 again before running, so a creative deleted by an earlier case
// exists again for the next one.
TEST_F(CreativeDelete, AsksWithTheNameThenDeletes) {
  struct Case {
    const char* what;
    Json record;  // what creative 55 holds
    std::vector<std::string> args;
    std::string input;
    const char* format;
    std::string name;  // as the question and the message show it
    bool asked;
    bool deleted;
  };
  const std::vector<Case> cases = {
      {"yes", {{"name", "Summer"}}, {"55"}, "y\n", "", "Summer", true, true},
      {"no", {{"name", "Summer"}}, {"55"}, "n\n", "", "Summer", true, false},
      {"empty answer declines", {{"name", "Summer"}}, {"55"}, "\n", "json", "Summer", true,
       false},
      {"--force", {{"name", "Summer"}}, {"55", "--force"}, "", "plain", "Summer", false, true},
      {"-f", {{"name", "Summer"}}, {"-f", "55"}, "", "", "Summer", false, true},
      {"no name member: the id stands in", {{"status", "ACTIVE"}}, {"55"}, "yes\n", "", "55",
       true, true},
      {"an empty name stays empty", {{"name", ""}}, {"55"}, "y\n", "", "", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    h.platform().put_object("55", c.record);
    auto r = run(c.args, c.input, c.format);
    // Both texts quote the shown name; with no name member the id is used, giving "Delete creative
    // '55' (55)?".
    const std::string question = "Delete creative '" + c.name + "' (55)?";
    const std::string done = "Deleted creative '" + c.name + "' (55).\n";
    // In every format the question and the result go to stderr, so stdout stays empty even with
    // --output json.
    EXPECT_EQ(r.out, "");
    if (c.asked) EXPECT_THAT(r.err, HasSubstr(question));
    else EXPECT_THAT(r.err, Not(HasSubstr("Delete creative")));
    auto seen = routes();
    if (c.deleted) {
      EXPECT_EQ(r.status, 0);
      EXPECT_THAT(r.err, ::testing::EndsWith(done));
      // The creative is read before the deletion, so a confirmed delete makes exactly one read
      // followed by one DELETE.
      EXPECT_EQ(seen, (std::vector<std::string>{"GET /55", "DELETE /55"}));
      EXPECT_FALSE(h.platform().object("55").has_value());
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_THAT(r.err, HasSubstr("Aborted!"));
      EXPECT_THAT(r.err, Not(HasSubstr("Deleted")));
      // A declined question exits with status 1 after the read alone; nothing is deleted.
      EXPECT_EQ(seen, (std::vector<std::string>{"GET /55"}));
      EXPECT_TRUE(h.platform().object("55").has_value());
    }
  }
}

TEST_F(CreativeDelete, ReadsOnlyTheNameAndId) {
  h.platform().put_object("55", {{"name", "Summer"}, {"status", "ACTIVE"}});
  auto r = run({"55", "--force"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto reqs = h.take_requests();
  ASSERT_FALSE(reqs.empty());
  // The read asks for just the two fields the question needs.
  EXPECT_EQ(reqs[0].params.value("fields", ""), "name,id");
}

// An API rejection exits with status 4 and prints only the code and message, without the
// platform's user hint.
TEST_F(CreativeDelete, RejectionsUseTheShortReport) {
  struct Case {
    const char* what;
    std::string method;  // the request that fails
    std::vector<std::string> args;
    std::vector<std::string> routes;
  };
  const std::vector<Case> cases = {
      {"read with --force", "GET", {"55", "--force"}, {"GET /55"}},
      {"read without --force: no question", "GET", {"55"}, {"GET /55"}},
      {"delete refused", "DELETE", {"55", "--force"}, {"GET /55", "DELETE /55"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    h.platform().put_object("55", {{"name", "Summer"}});
    h.platform().fail_next(c.method, "/55", 400,
                           fake::error_body(100, "Creative is in use", "Pause the ads first"));
    auto r = run(c.args, "y\n");
    // The exact stderr match also shows that no question was printed when the read fails without
    // --force, even though "y\n" is supplied.
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "Error: API error (100): Creative is in use\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(routes(), c.routes);
  }
}

TEST_F(CreativeDelete, TheBuiltProgramAbortsWhenDeclined) {
  h.platform().put_object("55", {{"name", "Summer"}});
  // run_binary runs the compiled program against the same environment, so the prompt and abort
  // behave the same outside the in-process harness, and its request is still logged by the harness
  // platform.
  auto r = testing::run_binary({"ads", "creative", "delete", "55"}, h.env, "n\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("Delete creative 'Summer' (55)?"));
  EXPECT_THAT(r.err, HasSubstr("Aborted!"));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(routes(), (std::vector<std::string>{"GET /55"}));
}

}  // namespace
}  // namespace orvo
