// Text helpers of the base layer: bounded excerpts and the JSON parser's messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/json.hpp"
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
    try {
      parse_json(c.input);
      EXPECT_TRUE(c.accepted);
    } catch (const nlohmann::ordered_json::parse_error& error) {
      EXPECT_FALSE(c.accepted);
      EXPECT_EQ(json_error_text(error), "nesting deeper than 512 levels");
    }
  }
}

}  // namespace
}  // namespace orvo
