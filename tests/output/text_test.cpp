// Text helpers of the base layer: bounded excerpts and the JSON parser's messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <malloc.h>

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
// a double's range). It names the first fault it meets: grammar, nesting or UTF-8. A NUL byte,
// which the library's reader would take for the end of the text, is refused by both.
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
           {std::string("[1]\0", 4), syntax},
           {std::string("{}\0\x1b[2J", 7), syntax},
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

// The memory a parse estimates, piece by piece: malloc's blocks (8 bytes more, rounded up to
// 16, at least 32) for each text's string and each container's vector, the characters of
// texts and names past 15 bytes, and the elements of vectors, which double as they fill.
TEST(JsonBounds, EstimateTheMemoryBuiltAndStopPastTheirBound) {
  struct Case {
    std::string input;
    std::size_t bytes;
  };
  const std::string japanese = "\u65e5\u672c\u8a9e";  // 9 bytes
  for (const auto& c : std::vector<Case>{
           {"[0]", 32 + 32},
           {"[0,0]", 32 + 48},
           {"[0,0,0]", 32 + 80},
           {"[0,0,0,0]", 32 + 80},
           {"[0,0,0,0,0]", 32 + 144},
           {"{}", 32},
           {R"({"a":null})", 32 + 64},
           {R"({"a":1,"b":[true]})", 32 + 112 + 32 + 32},
           {"{\"" + std::string(16, 'k') + "\":1}", 32 + 64 + 32},
           {"[\"" + std::string(15, 'x') + "\"]", 32 + 32 + 48},
           {"[\"" + std::string(16, 'x') + "\"]", 32 + 32 + 48 + 32},
           {"[\"" + std::string(1000, 'x') + "\"]", 32 + 32 + 48 + 1024},
           {"[\"" + japanese + japanese + "\"]", 32 + 32 + 48 + 32},
           {R"(["\u0001\n\u001f"])", 32 + 32 + 48},
       }) {
    SCOPED_TRACE(c.input);
    std::size_t estimated = 0;
    EXPECT_EQ(parse_json(c.input, {c.bytes, SIZE_MAX}, &estimated), parse_json(c.input));
    EXPECT_EQ(estimated, c.bytes);
    try {
      parse_json(c.input, {c.bytes - 1, SIZE_MAX});
      ADD_FAILURE() << "not bounded";
    } catch (const JsonTooLarge& error) {
      EXPECT_FALSE(error.members());
      EXPECT_EQ(error.what(), "more than " + std::to_string(c.bytes - 1) + " bytes of memory");
    }
  }
  // A value with nothing apart from its place takes nothing more.
  std::size_t estimated = 1;
  parse_json("0", {0, SIZE_MAX}, &estimated);
  EXPECT_EQ(estimated, 0u);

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
  EXPECT_FALSE(try_parse_json("[0,0,0]", {100, SIZE_MAX}));
}

// The estimate is what the heap really holds for the value, whatever its shape: measured with
// malloc's own count of the bytes in use (not under AddressSanitizer, which has its own malloc).
TEST(JsonBounds, EstimateIsWhatTheHeapHolds) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer replaces malloc";
#else
  auto in_use = [] {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
  };
  auto list_of = [](const std::string& item, std::size_t count) {
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) out += (i ? "," : "") + item;
    return out + "]";
  };
  std::string japanese, wide = "{", deep(500, '[');
  for (int i = 0; i < 1000; ++i) japanese += "\u65e5";
  for (int i = 0; i < 1000; ++i) wide += (i ? ",\"key" : "\"key") + std::to_string(i) + "\":0";
  wide += "}";
  deep += std::string(500, ']');
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"tiny values", list_of("0", 300000)},
      {"empty objects", list_of("{}", 100000)},
      {"ordinary records",
       list_of(R"({"id":"123456789","name":"Product 1","retailer_id":"SKU-1",)"
               R"("availability":"in stock","price":"12.99 EUR","currency":"EUR"})",
               10000)},
      {"long ASCII text", "[\"" + std::string(4'000'000, 'x') + "\"]"},
      {"long non-ASCII texts", list_of("{\"description\":\"" + japanese + "\"}", 1000)},
      {"wide objects", list_of(wide, 100)},
      {"deep nesting", list_of(deep, 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t estimated = 0;
    const std::size_t before = in_use();
    auto value = parse_json(c.text, {}, &estimated);
    const std::size_t held = in_use() - before;
    EXPECT_GT(estimated, held * 99 / 100);
    EXPECT_LT(estimated, held * 101 / 100);
  }
#endif
}

}  // namespace
}  // namespace orvo
