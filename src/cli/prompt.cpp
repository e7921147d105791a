#include "cli/prompt.hpp"

#include <istream>
#include <ostream>

#include "core/text.hpp"

namespace orvo::cli {

namespace {

[[noreturn]] void abort_command(Context& ctx) {
  ctx.io.err << "Aborted!\n";
  ctx.io.err.flush();
  throw Exit{1};
}

// No answer is longer than this; stdin may be an endless stream without a line break.
constexpr std::size_t kLongestAnswer = 256;

enum class Answer { Line, End, TooLong };

// One line of input without its line break, as getline reads it, but never more than
// kLongestAnswer characters of it.
Answer read_answer(std::istream& in, std::string& line) {
  line.clear();
  char c;
  while (in.get(c)) {
    if (c == '\n') return Answer::Line;
    if (line.size() == kLongestAnswer) return Answer::TooLong;
    line += c;
  }
  return line.empty() ? Answer::End : Answer::Line;
}

}  // namespace

void confirm(Context& ctx, const std::string& question) {
  for (;;) {
    ctx.io.err << text::printable(question, '\n') << " [y/N]: ";
    ctx.io.err.flush();
    std::string line;
    if (read_answer(ctx.io.in, line) != Answer::Line) abort_command(ctx);
    std::string answer = text::lower(text::trim(line));
    if (answer == "y" || answer == "yes") return;
    if (answer == "n" || answer == "no" || answer.empty()) abort_command(ctx);
    ctx.io.err << "Error: invalid input\n";
  }
}

}  // namespace orvo::cli
