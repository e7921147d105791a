// The confirmation prompt.
#include <gtest/gtest.h>

#include <istream>
#include <sstream>
#include <streambuf>

#include "cli/prompt.hpp"
#include "support/harness.hpp"

namespace orvo::cli {
namespace {

using Session = testing::Streams;
using testing::status_of;

TEST(Confirm, AnswersAndTheirOutcome) {
  // The question is followed by " [y/N]: ", so an empty answer means no; everything is written to
  // stderr.
  const std::string ask = "Delete campaign 'Spring' (123)? [y/N]: ";
  struct Case {
    std::string input;
    int status;
    std::string err;
  };
  // Answers are matched ignoring case and surrounding blanks, and "y" without a newline still
  // counts. An empty line or end of input aborts with status 1. An unknown answer prints "Error:
  // invalid input" and asks again, and end of input after that also aborts.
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
  // The carriage return inside the question is printed as the two characters "\r", so the line
  // cannot be overwritten from its start.
  EXPECT_EQ(status_of([&] { confirm(s.ctx, "Delete campaign 'A\rDelete campaign 'B'' (1)?"); }), 1);
  EXPECT_EQ(s.err.str(), "Delete campaign 'A\\rDelete campaign 'B'' (1)? [y/N]: Aborted!\n");
}

// Input without a line break, as from /dev/zero: counts what the prompt takes from it.
struct Endless : std::streambuf {
  std::size_t taken = 0;
  char c = 'y';
  int_type underflow() override {
    // The limit lets a reader that keeps reading until a newline still finish, so the assertions
    // below can report the count instead of the test hanging.
    if (taken >= 10'000'000) return traits_type::eof();
    setg(&c, &c, &c + 1);
    ++taken;
    return traits_type::to_int_type(c);
  }
};

TEST(Confirm, AnAnswerWithoutEndIsNotReadWhole) {
  Endless input;
  std::istream in(&input);
  std::ostringstream out, err;
  Io io{out, err, in};
  Context ctx{io, std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(status_of([&] { confirm(ctx, "Delete product set 'S' (1)?"); }), 1);
  EXPECT_EQ(err.str(), "Delete product set 'S' (1)? [y/N]: Aborted!\n");
  // The prompt must give up within 10,000 characters and treat the unfinished answer as an abort,
  // not as "y".
  EXPECT_LT(input.taken, 10'000u);
}

}  // namespace
}  // namespace orvo::cli
