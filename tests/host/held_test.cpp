// Command output held until released: nothing passes before, all of it in order at the release,
// and what is written afterwards passes straight on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/held.hpp"

namespace orvo {
namespace {

TEST(HeldOutput, HoldsUntilReleasedThenPassesStraightOn) {
  std::ostringstream target;
  HeldOutput held(target);
  std::ostream out(&held);
  std::string text;  // more than one block of the hold, in pieces of every size
  for (int i = 0; text.size() < (std::size_t{5} << 19); ++i)
    text += std::string(static_cast<std::size_t>(i % 4099), static_cast<char>('a' + i % 26));
  for (std::size_t at = 0, n = 1; at < text.size(); at += n, n = n * 3 % 70001 + 1)
    out.write(text.data() + at, static_cast<std::streamsize>(std::min(n, text.size() - at)));
  out << 'z';
  out.flush();
  EXPECT_EQ(target.str(), "");

  held.release();
  EXPECT_EQ(target.str(), text + "z");
  out << "after";
  EXPECT_EQ(target.str(), text + "zafter");
}

}  // namespace
}  // namespace orvo
