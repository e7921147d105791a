/*
 * Pins down how rows of JSON objects become table, plain or JSON text on the output stream, how
 * single values become cell text, and how errors, successes and notes reach the error stream. Each
 * test builds an Io over string streams, calls render, cell_text, parse_fields or an echo
 * function, and compares the exact bytes written. Tables take their columns from the first row's
 * keys unless columns are given, and are refused with an error before anything is written when
 * their bytes would pass 256 MiB.
 */
#include "output/output.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <streambuf>

#include "core/text.hpp"

namespace orvo::output {
namespace {

// The streams are declared before io so that they already exist when io is built from them.
struct Streams {
  std::ostringstream out, err;
  std::istringstream in;
  Io io{out, err, in, false, false};
};

// The second row has no "status" and a name of 3 bytes but 2 code points, so it checks both empty
// cells and width counted in characters.
Rows two_rows() {
  return {Json{{"name", "Alpha"}, {"id", "1"}, {"status", "ACTIVE"}},
          Json{{"name", "Bé"}, {"id", "22"}}};
}

// An empty result writes only the notice to the error stream, whatever the format string, even one
// that matches no format.
TEST(Render, EmptyResultNoticeComesBeforeTheFormat) {
  for (std::string format : {"json", "plain", "table", "JSON"}) {
    Streams s;
    render(s.io, {}, format);
    EXPECT_EQ(s.out.str(), "") << format;
    EXPECT_EQ(s.err.str(), "No results.\n") << format;
  }
}

TEST(Render, TableUsesFirstRowKeysAndCountsCodePoints) {
  Streams s;
  render(s.io, two_rows(), "table");
  // Column widths are the widest of header and cells (NAME 5 from "Alpha", ID 2 from "22", STATUS
  // 6), joined by two spaces, and the last column is padded too.
  EXPECT_EQ(s.out.str(),
            "NAME   ID  STATUS\n"
            "-----  --  ------\n"
            "Alpha  1   ACTIVE\n"
            "Bé     22        \n");
  EXPECT_EQ(s.err.str(), "");
}

// One very wide cell widens every line of its table: a table that would grow past its bound is
// refused before a line is built, while plain output of the same rows is not padded at all.
TEST(Render, TableTooWideForItsRowsIsRefused) {
  Rows rows(300, Json{{"name", "x"}});
  rows.front()["name"] = std::string(1'000'000, 'w');
  Streams s;
  try {
    render(s.io, rows, "table");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "the table is too large to show (300 rows 1000000 characters wide would take "
                 "more than 256 MiB); use --limit, or --output plain or json");
  }
  EXPECT_EQ(s.out.str(), "");

  render(s.io, rows, "plain");
  // Plain output is the wide cell plus 299 lines of "x\n", and one line end for the first row.
  EXPECT_EQ(s.out.str().size(), 1'000'000 + 299 * 2 + 1);
  rows.resize(50);  // fewer lines of 1 MB stay below the bound
  Streams t;
  render(t.io, rows, "table");
  // Header, separator and 50 rows make 52 lines, each 1,000,000 characters and a line end.
  EXPECT_EQ(t.out.str().size(), 52 * 1'000'001);
}

// The bound counts every byte a table writes: its header and separator lines, the padding,
// line ends, and characters of several bytes. Exactly 256 MiB is shown; one byte more is not.
TEST(Render, TableBoundCountsTheBytesOfEveryLine) {
  // Counts the bytes written and keeps none, so a table of 256 MiB can be measured without holding
  // it in memory.
  struct Counter : std::streambuf {
    std::size_t bytes = 0;
    std::streamsize xsputn(const char*, std::streamsize n) override {
      bytes += static_cast<std::size_t>(n);
      return n;
    }
    int_type overflow(int_type c) override {
      ++bytes;
      // not_eof tells the stream the byte was taken, so writing goes on.
      return traits_type::not_eof(c);
    }
  };
  constexpr std::size_t mib = std::size_t{1} << 20;
  // 254 rows and the header and separator: 256 lines of one column padded to 1 MiB - 1, each
  // with its line end.
  Rows rows(254, Json{{"name", ""}});
  // Each of the 256 lines is mib - 1 characters plus its line end, which gives exactly 256 * mib
  // bytes.
  std::string wide(mib - 1, 'w');
  struct Case {
    const char* name;
    std::function<void(Rows&)> change;
    bool shown;
  };
  const Case cases[] = {
      {"exactly 256 MiB", [](Rows&) {}, true},
      {"one more row", [](Rows& r) { r.push_back(Json{{"name", ""}}); }, false},
      {"one character of two bytes",
       [](Rows& r) { r.back()["name"] = "\u00e9"; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case works on its own copy, so one case's change does not reach the next.
    Rows these = rows;
    these.front()["name"] = wide;
    c.change(these);
    Counter counter;
    std::ostream out(&counter);
    std::ostringstream err;
    std::istringstream in;
    Io io{out, err, in, false, false};
    if (c.shown) {
      render(io, these, "table");
      EXPECT_EQ(counter.bytes, 256 * mib);
    } else {
      EXPECT_THROW(render(io, these, "table"), std::runtime_error);
      // Zero bytes shows that the size is checked before the first line is written.
      EXPECT_EQ(counter.bytes, 0u);
    }
  }
}

TEST(Render, FormatIsMatchedExactly) {
  Streams s;
  // "JSON" is not "json", so these rows come out as a table, whose header starts with NAME.
  render(s.io, two_rows(), "JSON");
  EXPECT_EQ(s.out.str().substr(0, 4), "NAME");
}

TEST(Render, PlainJoinsCellsWithTabsAndLeavesMissingKeysEmpty) {
  Streams s;
  render(s.io, two_rows(), "plain", Columns{"id", "status", "name"});
  // Cells follow the given column order; the second row has no status, so it shows an empty cell
  // between two tabs.
  EXPECT_EQ(s.out.str(), "1\tACTIVE\tAlpha\n22\t\tBé\n");
}

TEST(Render, GivenColumnsAreUsedUnchanged) {
  struct Case {
    std::string format;
    Columns columns;
    std::string expected;
  };
  Rows rows{Json{{"a", "x"}}, Json{{"a", "yy"}}};
  for (const auto& c : std::vector<Case>{
           {"table", {}, "\n\n\n\n"},
           {"plain", {}, "\n\n"},
           {"table", {"a", "a"}, "A   A \n--  --\nx   x \nyy  yy\n"},
           {"table", {"missing"}, "MISSING\n-------\n       \n       \n"},
       }) {
    Streams s;
    render(s.io, rows, c.format, c.columns);
    EXPECT_EQ(s.out.str(), c.expected) << c.format;
  }
}

TEST(Render, JsonKeepsKeyOrderEscapesNonAsciiAndIgnoresColumns) {
  Streams s;
  Rows rows{Json{{"z", "é😀"}, {"a", nullptr}, {"list", Json::array()}, {"map", Json::object()},
                 {"n", 1.5}, {"nested", {{"k", {1, true}}}}}};
  // JSON output ignores the given columns and writes every key in the order of insertion, indented
  // by two spaces.
  render(s.io, rows, "json", Columns{"z"});
  EXPECT_EQ(s.out.str(),
            "[\n"
            "  {\n"
            "    \"z\": \"\\u00e9\\ud83d\\ude00\",\n"
            "    \"a\": null,\n"
            "    \"list\": [],\n"
            "    \"map\": {},\n"
            "    \"n\": 1.5,\n"
            "    \"nested\": {\n"
            "      \"k\": [\n"
            "        1,\n"
            "        true\n"
            "      ]\n"
            "    }\n"
            "  }\n"
            "]\n");
}

TEST(Render, InvalidUtf8NeverBreaksOutput) {
  std::string bad = "ok\xff\xfe";
  for (std::string format : {"json", "table", "plain"}) {
    Streams s;
    EXPECT_NO_THROW(render(s.io, {Json{{"v", bad}}}, format)) << format;
  }
  Streams s;
  render(s.io, {Json{{"v", bad}}}, "json");
  // Bytes that are not UTF-8 are written as the escaped replacement character.
  EXPECT_NE(s.out.str().find("ok\\ufffd"), std::string::npos);
}

// JSON output is the library's own layout with every character beyond ASCII escaped, however
// the texts and names are made: characters of 2, 3 and 4 bytes, C1 and DEL, control characters,
// and bytes that are not UTF-8 (cut sequences, overlong forms, surrogates, past U+10FFFF).
TEST(Render, JsonIsTheLibrarysAsciiLayoutWhateverTheTexts) {
  const std::vector<std::string> texts = {
      "plain",         "\u00e9\u65e5\U0001F600\U0010FFFF", "\x7f\xc2\x80\xc2\x9f\x01\x1f\t\"\\/",
      "\xff\xfe",      "\xc0\x9b",                    "\xe6\x97",  // cut short
      "\xed\xa0\x80",  "\xf4\x90\x80\x80",            "a\xe6\x97\xa5\xe6" "b\xf0\x9f\x98",
  };
  Rows rows;
  for (const auto& text : texts) rows.push_back(Json{{text, text}, {"n", {text, 1}}});
  Streams s;
  render(s.io, rows, "json");
  // The expected text is the library's dump with indent 2, every character beyond ASCII escaped
  // and bad bytes replaced, plus one line end.
  EXPECT_EQ(s.out.str(), Json(rows).dump(2, ' ', true, Json::error_handler_t::replace) + "\n");
}

TEST(CellText, EveryValueKind) {
  struct Case {
    Json value;
    std::string expected;
  };
  for (const auto& c : std::vector<Case>{
           {"text", "text"},
           {nullptr, "None"},
           {true, "True"},
           {false, "False"},
           {-42, "-42"},
           {18446744073709551615ull, "18446744073709551615"},
           {1.0, "1.0"},
           {0.1, "0.1"},
           {-2.5, "-2.5"},
           {1e16, "1e+16"},
           {1234567890123456.0, "1234567890123456.0"},
           {0.0001, "0.0001"},
           {0.00001, "1e-05"},
           {1.5e-300, "1.5e-300"},
           {Json::array({"a", 1, nullptr, true}), "['a', 1, None, True]"},
           {Json{{"k", "v"}, {"n", Json::array()}}, "{'k': 'v', 'n': []}"},
           {Json::array({"it's", "a\\b"}), "[\"it's\", 'a\\\\b']"},
           {Json::object(), "{}"},
           {Json::array({"a\u0085\x01" "b\u00e9"}), "['a\\x85\\x01b\u00e9']"},
           // Both quotes: single quotes, the single one escaped.
           {Json::array({"it's \"x\""}), "['it\\'s \"x\"']"},
           {Json{{"say \"hi\"", "it's"}}, "{'say \"hi\"': \"it's\"}"},
       }) {
    EXPECT_EQ(cell_text(c.value), c.expected) << c.value.dump();
  }
}

// Platform texts must not drive the terminal nor split a record over fields or lines.
TEST(CellText, ControlCharactersAndStrayBytesAreEscaped) {
  struct Case {
    std::string text, shown;
  };
  for (const auto& c : std::vector<Case>{
           {"a\tb", "a\\tb"},
           {"l1\nl2\r", "l1\\nl2\\r"},
           {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
           {"\x7f\x01", "\\x7f\\x01"},
           {"\u009b2J", "\\x9b2J"},
           {"\xff\x9b", "\\xff\\x9b"},
           {"cut \xe2\x82", "cut \\xe2\\x82"},
           {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
           // Overlong forms are not UTF-8: 0xC0 0x9B is ESC spelled in two bytes.
           {"\xc0\x9b[2J", "\\xc0\\x9b[2J"},
           {"\xc1\xbf", "\\xc1\\xbf"},
           {"B\u00e9 \u20ac \U0001F600 \u00a0\\n", "B\u00e9 \u20ac \U0001F600 \u00a0\\n"},
       }) {
    // A text on its own is not quoted: only control characters and bytes that are not UTF-8 become
    // \t, \n, \r or \xNN, while a backslash and characters such as U+00A0 stay as written.
    EXPECT_EQ(cell_text(c.text), c.shown) << ::testing::PrintToString(c.text);
  }
}

TEST(Render, CellsAndHeadersAreEscapedAndMeasuredEscaped) {
  Rows rows{Json{{"name", "a\tb\nc"}, {"k\x1b", "\x1b[2J"}}, Json{{"name", "z"}}};
  Streams table, plain, json;
  render(table.io, rows, "table");
  // The key is uppercased before it is escaped, so the escape keeps its lowercase "x"; widths
  // count the escaped text, 7 characters in both columns.
  EXPECT_EQ(table.out.str(),
            "NAME     K\\x1b  \n"
            "-------  -------\n"
            "a\\tb\\nc  \\x1b[2J\n"
            "z               \n");
  render(plain.io, rows, "plain");
  EXPECT_EQ(plain.out.str(), "a\\tb\\nc\t\\x1b[2J\nz\t\n");
  render(json.io, rows, "json");
  // JSON output keeps the raw escape byte in both key and value, since JSON escaping already keeps
  // it from reaching the terminal.
  EXPECT_EQ(nlohmann::ordered_json::parse(json.out.str())[0]["k\x1b"], "\x1b[2J");
}

TEST(ParseFields, SplitsOnCommasOnly) {
  struct Case {
    std::optional<std::string> text;
    std::optional<Columns> expected;
  };
  for (const auto& c : std::vector<Case>{
           {std::nullopt, std::nullopt},
           {"", std::nullopt},
           {" , ,, ", std::nullopt},
           {"name, id ,name", Columns{"name", "id", "name"}},
           {"Name;Status", Columns{"Name;Status"}},
           {"\tspend_cap\n", Columns{"spend_cap"}},
       }) {
    // Each name is trimmed of spaces, tabs and line ends; order and duplicates stay, and a text
    // with no name left gives no list at all.
    EXPECT_EQ(parse_fields(c.text), c.expected) << c.text.value_or("<absent>");
  }
}

TEST(Messages, ColourOnlyOnATerminal) {
  Streams plain;
  echo_error(plain.io, "No ad account configured.\nUse --ad-account-id or set the "
                       "AD_ACCOUNT_ID environment variable.");
  echo_success(plain.io, "Done");
  echo_note(plain.io, "Uploading image a.png...");
  // Without a terminal, every message goes to the error stream as plain text, an error with the
  // "Error: " prefix.
  EXPECT_EQ(plain.err.str(),
            "Error: No ad account configured.\nUse --ad-account-id or set the AD_ACCOUNT_ID "
            "environment variable.\nDone\nUploading image a.png...\n");
  EXPECT_EQ(plain.out.str(), "");

  Streams tty;
  tty.io.err_tty = true;
  echo_error(tty.io, "bad\nworse");
  echo_success(tty.io, "Done");
  echo_note(tty.io, "note");
  EXPECT_EQ(tty.err.str(),
            "\x1b[31mError: bad\nworse\x1b[0m\n\x1b[32mDone\x1b[0m\nnote\n");
}

// Our own line breaks stay; whatever control character reaches a message unescaped does not.
TEST(Messages, ControlCharactersAreEscapedButOurLineBreaksStay) {
  Streams s;
  echo_error(s.io, "API error (1): " + text::printable("bad\nname") + "\nhint\r\x1b]0;x\x07");
  echo_success(s.io, "Deleted '\x9b\u009b'.");
  echo_note(s.io, "a\tb");
  // The newline joining the parts stays a line break, while those inside the name, and the
  // carriage return, escape and bell, are escaped.
  EXPECT_EQ(s.err.str(),
            "Error: API error (1): bad\\nname\nhint\\r\\x1b]0;x\\x07\n"
            "Deleted '\\x9b\\x9b'.\n"
            "a\\tb\n");
}

TEST(Messages, IsTtyLooksAtStdout) {
  Streams s;
  EXPECT_FALSE(is_tty(s.io));
  // Only out_tty changes here, so the result follows the output stream's flag.
  s.io.out_tty = true;
  EXPECT_TRUE(is_tty(s.io));
}

}  // namespace
}  // namespace orvo::output
