// The token filter every printed byte passes, and the masking of platform answers it shares its
// definition of the token's forms with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "core/json_check.hpp"
#include "core/secret.hpp"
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

// Every way of cutting `text` into three writes gives `expected`, and so does one byte a write.
void expect_wherever_split(const std::string& secret, const std::string& text,
                           const std::string& expected) {
  for (std::size_t a = 0; a <= text.size(); ++a) {
    for (std::size_t b = a; b <= text.size(); ++b) {
      ASSERT_EQ(filtered(secret, {text.substr(0, a), text.substr(a, b - a), text.substr(b)}),
                expected)
          << a << " " << b;
    }
  }
  std::vector<std::string> bytes;
  for (char c : text) bytes.emplace_back(1, c);
  EXPECT_EQ(filtered(secret, bytes), expected);
}

TEST(Redact, EveryOccurrenceWhereverTheWritesSplitIt) {
  expect_wherever_split("tok3nXYZ", "x=tok3nXYZ&y=totok3nXYZtok3nXYZ;tok3nXY",
                        "x=***&y=to******;tok3nXY");
  // Encoded forms, mixed within one occurrence, and forms cut off at the end of the text.
  expect_wherever_split("tok3n/YZ",
                        "a=\\u0074ok3n\\/YZ&b=%74%6fk%33n%2FYZ;c=tok3n\\u002fY\\u005a d=tok3n%2",
                        "a=***&b=***;c=*** d=tok3n%2");
}

TEST(Redact, SelfOverlappingSecretsAndShortOnes) {
  struct Case {
    std::string secret, text, expected;
  };
  for (const auto& c : std::vector<Case>{
           {"aaaaaaab", "aaaaaaaab", "a***"},
           {"aaaaaaaa", "aaaaaaaaa", "***a"},
           {"abababab", "abababababababab", "******"},
           {"abababab", "ababababa", "***a"},
           {"xxxxxxxx", "xxxxxxxxyxxxxxxxx", "***y***"},
           {"aaaaaaab", "a%61aaaaa\\u0061b", "a***"},
           // A token too short to be a secret is left alone, as is everything else.
           {"1", "id 120001, version 0.1.0", "id 120001, version 0.1.0"},
           {"s3cret7", "s3cret7", "s3cret7"},
           {"", "anything", "anything"},
       }) {
    EXPECT_EQ(filtered(c.secret, {c.text}), c.expected) << c.secret << " " << c.text;
  }
}

// A prompt must be seen before stdin is read: a flush writes out a held tail, a form it cuts
// off included.
TEST(Redact, AFlushWritesTheHeldTail) {
  std::ostringstream sink;
  RedactedStream redacted(sink, "tok3nXYZ");
  redacted.stream() << "Continue? to";
  EXPECT_EQ(sink.str(), "Continue? ");
  redacted.stream().flush();
  EXPECT_EQ(sink.str(), "Continue? to");
  redacted.stream() << " \\u00";
  redacted.stream().flush();
  EXPECT_EQ(sink.str(), "Continue? to \\u00");
}

TEST(Redact, TheTokenInItsEncodedForms) {
  struct Case {
    std::string secret, text, expected;
  };
  for (const auto& c : std::vector<Case>{
           // Either case of hex digit; JSON's short escapes.
           {"tok3n/YZ", "%74%6F%6b\\u0033\\u006E\\/YZ %54ok3n/YZ", "*** %54ok3n/YZ"},
           {"a/b\"c\\de", "{\"t\":\"a\\/b\\\"c\\\\de\"} a%2Fb%22c%5Cde a/b\"c\\de",
            "{\"t\":\"***\"} *** ***"},
           // The token as written is found too where the text reads as forms around it.
           {"ab%41cdef", "ab%41cdef ab%2541cdef abAcdef", "*** *** abAcdef"},
           {"nabcdef1", "\\nabcdef1 \\\\nabcdef1", "\\*** \\\\***"},
           {"41abcdef", "%41abcdef %%41abcdef", "%*** %%***"},
           // Beyond ASCII: UTF-8 bytes, as JSON writes them, a surrogate pair included.
           {"t\xc3\xb6k\xf0\x9f\x98\x80XYZ", "t\\u00f6k\\uD83D\\uDE00XYZ t%C3%B6k%F0%9F%98%80XYZ",
            "*** ***"},
           // Text that only looks like a form is read as itself.
           {"tok3nXYZ", "%%74ok3nXYZ \\\\u0074 \\uD83Dtok3nXYZ %7gtok3nXYZ",
            "%*** \\\\u0074 \\uD83D*** %7g***"},
           {"D83Dabcd", "\\uD83D\\u0061bcd", "\\u***"},
       }) {
    EXPECT_EQ(filtered(c.secret, {c.text}), c.expected) << c.text;
  }
}

// What the SDK does to every answer: JSON texts stay JSON, with the token masked in every
// decoded string, also where a string's percent-decoded text holds it.
TEST(Redact, AnswersAreMaskedInTheirDecodedStrings) {
  const Secret secret("tok3n/YZ");
  struct Case {
    std::string body, expected;
  };
  for (const auto& c : std::vector<Case>{
           {R"({"next":"https:\/\/h\/x?access_token=\u0025\u0037\u0034ok3n%2FYZ&a=1"})",
            R"({"next":"https://h/x?access_token=***&a=1"})"},
           {R"({"m":"\\u0074ok3n\\\/YZ \u00e9"})", R"({"m":"*** é"})"},
           {R"({"\u0074ok3n\/YZ":[1,"x%74%6Fk3n/YZ"]})", R"({"***":[1,"x***"]})"},
           // The backslash of an escape written as an escape, in either case.
           {R"({"m":"\u005Cu0074ok3n\/YZ"})", R"({"m":"***"})"},
           {R"({"m":"\u005cu0074ok3n\/YZ"})", R"({"m":"***"})"},
           {R"(["\u0025", "tok3n/Y", "\"\\u0074"])", R"(["\u0025", "tok3n/Y", "\"\\u0074"])"},
           {"<html>to\\u006b3n/YZ</html>", "<html>***</html>"},
           // A literal the library would refuse is decoded too: a lone surrogate stands for
           // U+FFFD, a byte that is not UTF-8 for itself (written again as U+FFFD).
           {R"({"m":"\u005Cu0074ok3n\/YZ \ud83d","n":"\ud83d"})",
            R"({"m":"*** )" "\xef\xbf\xbd" R"(","n":"\ud83d"})"},
           {"{\"m\":\"h?t=\\u0025\\u0037\\u0034ok3n%2FYZ \xc0\x9b\"}",
            "{\"m\":\"h?t=*** \xef\xbf\xbd\xef\xbf\xbd\"}"},
       }) {
    std::string body = c.body;
    EXPECT_EQ(secret.mask(body), c.body != c.expected) << c.body;
    EXPECT_EQ(body, c.expected) << c.body;
    if (check_json(c.body) == JsonFault::none) {
      EXPECT_EQ(check_json(body), JsonFault::none) << body;
    }
  }

  // A literal written again where its decoded text held the token shows no new one: a tab
  // before "ok3n/YZ" would be written "\tok3n/YZ", and is masked as such a text always is.
  std::string body = R"({"m":"\u0025\u0037\u0034ok3n%2FYZ \u0009ok3n/YZ"})";
  EXPECT_TRUE(secret.mask(body));
  EXPECT_EQ(body, R"({"m":"*** \***"})");

  std::string untouched = "a 1 tok3n/YZ";
  EXPECT_FALSE(Secret("1").mask(untouched));
  EXPECT_EQ(untouched, "a 1 tok3n/YZ");
}

}  // namespace
}  // namespace orvo
