// Text helpers of the base layer: bounded excerpts and the JSON parser's messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/json.hpp"
#include "core/json_check.hpp"
#include "core/text.hpp"

namespace orvo {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

TEST(Cut, KeepsShortTextsAndCutsOnACharacterBoundary) {
  struct Case {
    std::string text, expected;
  };
  const std::string a199(199, 'a');
  for (const auto& c : std::vector<Case>{
           {"", ""},
           {std::string(200, 'a'), std::string(200, 'a')},
           {std::string(201, 'a'), std::string(200, 'a') + "\u2026"},
           {std::string(198, 'a') + "\u00e9", std::string(198, 'a') + "\u00e9"},
           {a199 + "\u00e9", a199 + "\u2026"},
           {a199 + "\U0001F600", a199 + "\u2026"},
       }) {
    EXPECT_EQ(text::cut(c.text), c.expected) << c.text.size();
  }
}

TEST(JsonErrors, TheQuotedInputIsBounded) {
  struct Case {
    std::string input, starts, ends;
  };
  for (const auto& c : std::vector<Case>{
           {std::string(1000000, '1'), "number overflow parsing '111", "1\u2026'"},
           {"[" + std::string(100000, '9') + "e9]", "number overflow parsing '999", "9\u2026'"},
           {"\"" + std::string(100000, 'a'), "parse error at line 1, column 100002: syntax error",
            "; last read: '\"" + std::string(199, 'a') + "\u2026'"},
           {"{\"a\" 1}", "parse error at line 1, column 6", "; expected ':'"},
           {"tru", "parse error at line 1, column 4", "last read: 'tru'"},
       }) {
    try {
      parse_json(c.input);
      ADD_FAILURE() << c.starts;
    } catch (const nlohmann::ordered_json::exception& error) {
      std::string shown = json_error_text(error);
      EXPECT_LT(shown.size(), 400u);
      EXPECT_THAT(shown, StartsWith(c.starts));
      EXPECT_THAT(shown, EndsWith(c.ends));
    }
  }
}

// The depth limit is exact, and brackets count only outside strings, escaped quotes included.
TEST(JsonNesting, RefusedBeyond512LevelsCountedOutsideStrings) {
  auto nest = [](int levels, const std::string& inner = "") {
    return std::string(levels, '[') + inner + std::string(levels, ']');
  };
  struct Case {
    std::string label, input;
    bool accepted;
  };
  for (const auto& c : std::vector<Case>{
           {"512 levels", nest(512), true},
           {"513 levels", nest(513), false},
           {"512 with objects", nest(511, R"({"a":1})"), true},
           {"513 with objects", nest(512, R"({"a":1})"), false},
           {"brackets in a string", R"([")" + std::string(600, '[') + R"("])", true},
           {"after an escaped quote", R"(["\"",)" + std::string(600, '['), false},
           {"after an escaped backslash", R"(["\\",)" + nest(512) + "]", false},
       }) {
    SCOPED_TRACE(c.label);
    // The check without building agrees.
    EXPECT_EQ(check_json(c.input), c.accepted ? JsonFault::none : JsonFault::nesting);
    try {
      parse_json(c.input);
      EXPECT_TRUE(c.accepted);
    } catch (const nlohmann::ordered_json::parse_error& error) {
      EXPECT_FALSE(c.accepted);
      EXPECT_EQ(json_error_text(error), "nesting deeper than 512 levels");
    }
  }
}

// The check without building judges by JSON's grammar: it accepts everything the reader reads,
// and what the grammar allows that the reader refuses (a lone surrogate escape, a number beyond
// a double's range). It names the first fault it meets: grammar, nesting or UTF-8. The reader
// ends a text at a NUL byte; the check reads on, and refuses what follows a value.
TEST(JsonCheck, JudgesByTheGrammarAndNamesTheFirstFault) {
  using enum JsonFault;
  struct Case {
    std::string text;
    JsonFault fault;
    bool read = false;  // by parse_json
  };
  const std::string nest600 = std::string(600, '[') + std::string(600, ']');
  for (const auto& c : std::vector<Case>{
           {"{}", none, true},
           {" [1, \"\\u0074\", null, true, false] \r\n\t", none, true},
           {"[-0.5e3, 0, -0, 1E+2, 0.0e-0, 18446744073709551616]", none, true},
           {"\"\\ud83d\\ude00 \\\" \\\\ \\/ \\b\\f\\n\\r\\t \xf0\x9f\x98\x80 \x7f \xc2\x9b\"", none,
            true},
           {"\xef\xbb\xbf{\"a\":[]}", none, true},  // a byte order mark, as the reader skips it
           {R"({"data":[{"ad_name":"Sale \ud83d"}]})", none},
           {R"(["\udc00", "\ud800\u0041", "\ude00\ud83d"])", none},
           {R"({"data":[{"spend":1e400}]})", none},
           {"-1e99999", none},
           // Grammar.
           {"", syntax},
           {" \r\n", syntax},
           {"[1,]", syntax},
           {"{\"a\":1,}", syntax},
           {"{\"a\" 1}", syntax},
           {"{1:2}", syntax},
           {"[1}", syntax},
           {"{\"a\":1]", syntax},
           {"[1] [2]", syntax},
           {"{\"a\":1} x", syntax},
           {std::string("[1]\0", 4), syntax, true},
           {std::string("{}\0\x1b[2J", 7), syntax, true},
           {"01", syntax},
           {"1.", syntax},
           {".5", syntax},
           {"+1", syntax},
           {"1e+", syntax},
           {"-", syntax},
           {"tru", syntax},
           {"nulll", syntax},
           {"True", syntax},
           {"'a'", syntax},
           {"\"abc", syntax},
           {"\"a\x01" "b\"", syntax},
           {"\"a\tb\"", syntax},
           {"\"\\x41\"", syntax},
           {"\"\\u12g4\"", syntax},
           {"\"\\u12\"", syntax},
           {"\x1b]0;title\a", syntax},
           {"\xef\xbb\xbf", syntax},
           {"\xef\xbb\xbf\xef\xbb\xbf{}", syntax},
           // Nesting.
           {std::string(513, '[') + std::string(513, ']'), nesting},
           {"{\"a\":" + nest600 + "}", nesting},
           {nest600 + "\xc0", nesting},
           // UTF-8: overlong, encoded surrogate, beyond U+10FFFF, cut off, a lone continuation
           // byte; inside strings and out.
           {"{\"data\":[{\"id\":\"1\",\"name\":\"bad \xc0\x9b\"}]}", utf8},
           {"[\"\xed\xa0\x80\"]", utf8},
           {"[\"\xf4\x90\x80\x80\"]", utf8},
           {"[\"\xe2\x82\"]", utf8},
           {"\"\x80\"", utf8},
           {"{\"a\":1}\xff", utf8},
           {"[1,\xc0\x80]", utf8},
           {"\xef\xbb{}", utf8},
           {"[\"\xc0\"," + nest600 + "]", utf8},
       }) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(check_json(c.text), c.fault);
    EXPECT_EQ(try_parse_json(c.text).has_value(), c.read);
  }
}

// A string literal's contents decoded for the token's search: escapes decoded, other bytes as
// they are; a surrogate escape that is no half of a pair stands for U+FFFD.
TEST(JsonStringDecode, DecodesWhateverTheLiteralHolds) {
  const std::string replacement = "\xef\xbf\xbd";
  for (const auto& [contents, decoded] : std::vector<std::pair<std::string, std::string>>{
           {R"(a\"\\\/\b\f\n\r\t)", "a\"\\/\b\f\n\r\t"},
           {R"(\u0074\u00E9\ud83d\ude00)", "t\xc3\xa9\xf0\x9f\x98\x80"},
           {R"(\ud83d|\ude00|\ud83d\u0041)",
            replacement + "|" + replacement + "|" + replacement + "A"},
           {R"(\ud83d\ud83d\ude00)", replacement + "\xf0\x9f\x98\x80"},
           {"bad \xc0\x9b \x01", "bad \xc0\x9b \x01"},
           {R"(\x \u12 \u12g4 \)", R"(\x \u12 \u12g4 \)"},
       }) {
    EXPECT_EQ(decode_json_string(contents), decoded) << contents;
  }
}

// What a parse counts, as the bounds on platform answers are stated: every value and member
// name 1, an object or a list 2, every 8 bytes of printed text 1 more (a control character
// printed in 6, a byte beyond ASCII in 3).
TEST(JsonBounds, CountWhatIsBuiltAndStopPastTheirBound) {
  struct Case {
    std::string input;
    std::size_t values;
  };
  for (const auto& c : std::vector<Case>{
           {"0", 1},
           {"[]", 2},
           {"[{},{}]", 6},
           {R"({"a":null,"b":[true]})", 2 + 1 + 1 + 1 + 2 + 1},
           {"\"" + std::string(7, 'x') + "\"", 1},
           {"\"" + std::string(16, 'x') + "\"", 3},
           {"{\"" + std::string(8, 'k') + "\":1}", 2 + 2 + 1},
           {R"("\u0001\n\u001f\u007f")", 1 + 24 / 8},
           {"\"\u00e9\u00e9x\"", 1 + 13 / 8},
       }) {
    SCOPED_TRACE(c.input);
    std::size_t counted = 0;
    EXPECT_EQ(parse_json(c.input, {c.values, SIZE_MAX}, &counted), parse_json(c.input));
    EXPECT_EQ(counted, c.values);
    try {
      parse_json(c.input, {c.values - 1, SIZE_MAX});
      ADD_FAILURE() << "not bounded";
    } catch (const JsonTooLarge& error) {
      EXPECT_FALSE(error.members());
      EXPECT_EQ(error.what(), "more than " + std::to_string(c.values - 1) + " values");
    }
  }
  // Members are counted in each object on its own.
  const std::string nested = R"({"a":{"x":1,"y":2},"b":2})";
  EXPECT_NO_THROW(parse_json(nested, {SIZE_MAX, 2}));
  try {
    parse_json(R"([{"a":1},{"a":1,"b":2,"c":3}])", {SIZE_MAX, 2});
    ADD_FAILURE() << "not bounded";
  } catch (const JsonTooLarge& error) {
    EXPECT_TRUE(error.members());
    EXPECT_STREQ(error.what(), "an object of more than 2 members");
  }
  EXPECT_FALSE(try_parse_json("[0,0,0]", {4, SIZE_MAX}));
}

}  // namespace
}  // namespace orvo
