// The confirmation prompt.
#include <gtest/gtest.h>

#include "cli/prompt.hpp"
#include "support/harness.hpp"

namespace orvo::cli {
namespace {

using Session = testing::Streams;
using testing::status_of;

TEST(Confirm, AnswersAndTheirOutcome) {
  const std::string ask = "Delete campaign 'Spring' (123)? [y/N]: ";
  struct Case {
    std::string input;
    int status;
    std::string err;
  };
  for (const auto& c : std::vector<Case>{
           {"y\n", 0, ask},
           {" YES \n", 0, ask},
           {"n\n", 1, ask + "Aborted!\n"},
           {"No\n", 1, ask + "Aborted!\n"},
           {"\n", 1, ask + "Aborted!\n"},
           {"", 1, ask + "Aborted!\n"},
           {"y", 0, ask},
           {"maybe\nyes\n", 0, ask + "Error: invalid input\n" + ask},
           {"maybe\n", 1, ask + "Error: invalid input\n" + ask + "Aborted!\n"}}) {
    Session s(c.input);
    EXPECT_EQ(status_of([&] { confirm(s.ctx, "Delete campaign 'Spring' (123)?"); }), c.status)
        << ::testing::PrintToString(c.input);
    EXPECT_EQ(s.err.str(), c.err) << ::testing::PrintToString(c.input);
    EXPECT_EQ(s.out.str(), "") << "the prompt never touches stdout";
  }
}

TEST(Confirm, TheQuestionCannotRedrawItself) {
  Session s("n\n");
  EXPECT_EQ(status_of([&] { confirm(s.ctx, "Delete campaign 'A\rDelete campaign 'B'' (1)?"); }), 1);
  EXPECT_EQ(s.err.str(), "Delete campaign 'A\\rDelete campaign 'B'' (1)? [y/N]: Aborted!\n");
}

}  // namespace
}  // namespace orvo::cli
