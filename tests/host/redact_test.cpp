// The token filter every printed byte passes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "host/redact.hpp"

namespace orvo {
namespace {

// Writes `pieces` one write each through a filter for `secret`, then flushes.
std::string filtered(const std::string& secret, const std::vector<std::string>& pieces) {
  std::ostringstream sink;
  {
    RedactedStream redacted(sink, secret);
    for (const auto& piece : pieces) redacted.stream() << piece;
  }
  return sink.str();
}

TEST(Redact, EveryOccurrenceWhereverTheWritesSplitIt) {
  const std::string text = "x=tok3n&y=totok3ntok3n;tok3";
  const std::string expected = "x=***&y=to******;tok3";
  for (std::size_t a = 0; a <= text.size(); ++a) {
    for (std::size_t b = a; b <= text.size(); ++b) {
      EXPECT_EQ(filtered("tok3n", {text.substr(0, a), text.substr(a, b - a), text.substr(b)}),
                expected)
          << a << " " << b;
    }
  }
  std::vector<std::string> bytes;
  for (char c : text) bytes.emplace_back(1, c);
  EXPECT_EQ(filtered("tok3n", bytes), expected);
}

TEST(Redact, SelfOverlappingSecretsAndNoSecret) {
  struct Case {
    std::string secret, text, expected;
  };
  for (const auto& c : std::vector<Case>{
           {"aab", "aaab", "a***"},
           {"aa", "aaa", "***a"},
           {"abab", "abababab", "******"},
           {"abab", "ababa", "***a"},
           {"x", "xyx", "***y***"},
           {"", "anything", "anything"},
       }) {
    EXPECT_EQ(filtered(c.secret, {c.text}), c.expected) << c.secret << " " << c.text;
  }
}

// A prompt must be seen before stdin is read: a flush writes out a held tail.
TEST(Redact, AFlushWritesTheHeldTail) {
  std::ostringstream sink;
  RedactedStream redacted(sink, "tok3n");
  redacted.stream() << "Continue? to";
  EXPECT_EQ(sink.str(), "Continue? ");
  redacted.stream().flush();
  EXPECT_EQ(sink.str(), "Continue? to");
}

TEST(Redact, TheTokenInItsEncodedForms) {
  EXPECT_EQ(secret_forms("EAAb-9_x.~"), std::vector<std::string>{"EAAb-9_x.~"});
  EXPECT_EQ(secret_forms("a/b c"),
            (std::vector<std::string>{"a/b c", "a%2Fb%20c", "a%2fb%20c", "a\\/b c"}));
  EXPECT_EQ(filtered("a/b\"", {"{\"t\":\"a\\/b\\\"\"} a%2Fb%22 a/b\""}), "{\"t\":\"***\"} *** ***");
}

}  // namespace
}  // namespace orvo
