// Help pages and usage lines: 78 columns, paragraphs rewrapped, a block after a marker line
// kept as written, options and commands as two columns.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/node.hpp"
#include "core/text.hpp"

namespace orvo::cli::detail {

using text::join;

namespace {

// Help pages are laid out for this many columns, counted in code points after decode, not in
// bytes.
constexpr std::size_t WIDTH = 78;
// The widest first column a definitions table lines up to; a longer first entry puts its help on
// the next line instead.
constexpr std::size_t COL_MAX = 30;
constexpr std::size_t COL_SPACING = 2;
// A line holding only this character, at the start of a paragraph, keeps that paragraph's lines as
// written.
constexpr char NO_REWRAP = '\b';

// --- UTF-8 ----------------------------------------------------------------------------------

std::u32string decode(const std::string& s) {
  // Builds the code points of a UTF-8 text so that one character counts as one column; a byte that
  // does not start a complete, well-formed sequence becomes one code point of its own value and
  // decoding resumes at the next byte, so no input fails.
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // extra is the number of continuation bytes the lead byte announces: 0 for ASCII, 1 for
    // 110xxxxx, 2 for 1110xxxx, 3 for 11110xxx, and -1 for a continuation byte or any other byte.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // The continuation bytes must fit before the end: with a size of 4 and a two-byte lead at
    // index 3, 3 + 1 >= 4 takes the stray-byte path; the added (extra == 0) keeps an ASCII byte
    // from ever taking it.
    if (extra < 0 || i + extra >= s.size() + (extra == 0)) {
      out += static_cast<char32_t>(c);  // a stray byte counts as one column
      ++i;
      continue;
    }
    // The lead byte keeps only its payload bits: the mask is 0x1F, 0x0F or 0x07 for one, two or
    // three continuation bytes.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      // Each continuation byte must have the form 10xxxxxx; one that does not throws away the
      // whole sequence, and only the lead byte is emitted.
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out += static_cast<char32_t>(c);
      ++i;
      continue;
    }
    out += cp;
    i += extra + 1;
  }
  return out;
}

// Turns code points back into UTF-8, one text::append_utf8 call for each code point.
std::string encode(const std::u32string& s) {
  std::string out;
  for (char32_t cp : s) text::append_utf8(out, cp);
  return out;
}

// One column per code point, with no allowance for wide or combining characters.
std::size_t columns(const std::string& s) { return decode(s).size(); }

// --- character classes of the wrapper ---------------------------------------------------------

bool is_space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_word(char32_t c) {
  // Every non-ASCII code point counts as a word character, so accented letters never break a word
  // and pass the hyphen rules.
  if (c >= 0x80) return true;
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
// Word characters other than digits, so the underscore and every non-ASCII code point also count
// as letters.
bool is_letter(char32_t c) { return is_word(c) && !(c >= '0' && c <= '9'); }
// What may stand just before a run of two or more dashes for that run to become a chunk of its
// own.
bool is_word_punct(char32_t c) {
  return is_word(c) || c == '!' || c == '"' || c == '\'' || c == '&' || c == '.' || c == ',' ||
         c == '?';
}

// A tab moves to the next multiple of 8 columns: at column 3 it becomes 5 spaces; a line break
// sets the column back to 0.
std::u32string expand_tabs(const std::u32string& s) {
  std::u32string out;
  std::size_t col = 0;
  for (char32_t c : s) {
    if (c == '\t') {
      std::size_t n = 8 - col % 8;
      out.append(n, U' ');
      col += n;
    } else {
      out += c;
      col = (c == '\n' || c == '\r') ? 0 : col + 1;
    }
  }
  return out;
}

std::u32string strip(const std::u32string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::u32string lstrip(const std::u32string& s) {
  std::size_t b = 0;
  while (b < s.size() && is_space(s[b])) ++b;
  return s.substr(b);
}

// Splits on \n, \r or \r\n and drops the breaks; a trailing empty line is not kept, so "a\n" gives
// {"a"} while "a\n\nb" gives {"a", "", "b"}, and an empty text gives no lines.
std::vector<std::u32string> split_lines(const std::u32string& s) {
  std::vector<std::u32string> lines;
  std::u32string line;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' || s[i] == '\r') {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += s[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Words, blanks and hyphenated pieces, as the wrapper cuts them: a hyphen between letters ends a
// piece ("--ad-" "account-" "id"); runs of blanks are pieces of their own.
std::vector<std::u32string> split_chunks(const std::u32string& t) {
  std::vector<std::u32string> chunks;
  const std::size_t n = t.size();
  // Reading past the end yields 0, so the lookaheads below need no bounds checks.
  auto at = [&](std::size_t i) -> char32_t { return i < n ? t[i] : 0; };
  // True where at least two dashes start at i and a word character follows them; with the check on
  // the character before, "use--name" becomes "use", "--", "name", while a leading "--name" stays
  // whole.
  auto dashes_then_word = [&](std::size_t i) {
    if (at(i) != '-' || at(i + 1) != '-') return false;
    while (at(i) == '-') ++i;
    return i < n && is_word(t[i]);
  };
  std::size_t i = 0;
  while (i < n) {
    if (is_space(t[i])) {
      std::size_t j = i;
      while (j < n && is_space(t[j])) ++j;
      chunks.push_back(t.substr(i, j - i));
      i = j;
      continue;
    }
    if (i > 0 && is_word_punct(t[i - 1]) && dashes_then_word(i)) {
      std::size_t j = i;
      while (at(j) == '-') ++j;
      chunks.push_back(t.substr(i, j - i));
      i = j;
      continue;
    }
    std::size_t end = n;
    for (std::size_t k = i + 1;; ++k) {
      if (at(k) == '-') {
        // A hyphen ends a chunk only after two letters (or letter, hyphen, letter) and before a
        // letter followed by a letter or by a hyphen and a letter: "ab-cd" splits into "ab-" and
        // "cd", while "x-y" and "ab-c" stay whole.
        bool behind = (k >= 2 && is_letter(t[k - 1]) && is_letter(t[k - 2])) ||
                      (k >= 3 && is_letter(t[k - 1]) && t[k - 2] == '-' && is_letter(t[k - 3]));
        bool ahead = is_letter(at(k + 1)) &&
                     (is_letter(at(k + 2)) || (at(k + 2) == '-' && is_letter(at(k + 3))));
        if (behind && ahead) {
          // The hyphen stays at the end of the left piece.
          end = k + 1;
          break;
        }
      }
      if (k >= n || is_space(t[k])) {
        end = k;
        break;
      }
      // A dash run that dashes_then_word accepts ends the current chunk just before it, so the
      // next pass takes it up as a chunk of its own.
      if (is_word_punct(t[k - 1]) && dashes_then_word(k)) {
        end = k;
        break;
      }
    }
    chunks.push_back(t.substr(i, end - i));
    i = end;
  }
  return chunks;
}

bool blank(const std::u32string& chunk) { return strip(chunk).empty(); }

std::vector<std::u32string> wrap_lines(const std::u32string& text, std::size_t width,
                                       const std::u32string& initial,
                                       const std::u32string& subsequent) {
  // Greedy fill: chunks are taken while they fit in the width minus the indent, counted in code
  // points; the result holds lines without breaks, the first carrying `initial` and the others
  // `subsequent`.
  std::vector<std::u32string> chunks = split_chunks(expand_tabs(text));
  // Reversed so that the next chunk is always at back() and is popped cheaply.
  std::reverse(chunks.begin(), chunks.end());
  std::vector<std::u32string> lines;
  while (!chunks.empty()) {
    std::vector<std::u32string> line;
    std::size_t len = 0;
    const std::u32string& indent = lines.empty() ? initial : subsequent;
    // An indent as wide as the line leaves a room of 0; the cutting step below then still takes
    // one character per line, so the loop always moves on.
    std::size_t room = width > indent.size() ? width - indent.size() : 0;
    // Blanks at the start of a continuation line are dropped; on the first line they stay.
    if (blank(chunks.back()) && !lines.empty()) chunks.pop_back();
    while (!chunks.empty()) {
      std::size_t l = chunks.back().size();
      if (len + l > room) break;
      line.push_back(chunks.back());
      chunks.pop_back();
      len += l;
    }
    // A chunk is split only when the next one alone exceeds the room: with a room of 10, a line
    // holding 4 columns and a chunk of 15, the first 6 go on this line and 9 wait for the next.
    if (!chunks.empty() && chunks.back().size() > room) {
      // A word longer than a whole line is cut where the line ends.
      std::size_t space_left = room > len ? room - len : 1;
      std::u32string& last = chunks.back();
      line.push_back(last.substr(0, space_left));
      last = last.substr(space_left);
    }
    // A trailing blank chunk is dropped, so no line ends in spaces.
    if (!line.empty() && blank(line.back())) line.pop_back();
    // A line that held only a dropped blank adds no output line.
    if (!line.empty()) {
      std::u32string out = indent;
      for (const auto& c : line) out += c;
      lines.push_back(out);
    }
  }
  return lines;
}

std::u32string join_lines(const std::vector<std::u32string>& lines, const std::u32string& sep) {
  std::u32string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += sep;
    out += lines[i];
  }
  return out;
}

// A line holding only "\b"; also its spelling in raw C++ strings (backslash, b).
bool no_rewrap_marker(const std::u32string& line) {
  std::u32string s = strip(line);
  // Blanks around the marker are ignored.
  return s == std::u32string(1, NO_REWRAP) || s == U"\\b";
}

// --- help page pieces -----------------------------------------------------------------------

std::string spaces(std::size_t n) { return std::string(n, ' '); }

// Rows of two columns: the first up to COL_MAX wide, the second wrapped beside it.
void write_definitions(std::string& out, const std::vector<std::pair<std::string, std::string>>& rows,
                       std::size_t indent) {
  std::size_t widest = 0;
  for (const auto& row : rows) widest = std::max(widest, columns(row.first));
  // first_col includes the two-column gap: first entries 12 and 18 wide give 20, and anything past
  // 30 caps it at 32.
  const std::size_t first_col = std::min(widest, COL_MAX) + COL_SPACING;
  for (const auto& [first, second] : rows) {
    out += spaces(indent) + first;
    // A row without help prints only its first column.
    if (second.empty()) {
      out += "\n";
      continue;
    }
    // A first entry that fits is padded out to first_col; a longer one ends the line, and its help
    // starts on the next line under the second column.
    if (columns(first) <= first_col - COL_SPACING) {
      out += spaces(first_col - columns(first));
    } else {
      out += "\n" + spaces(first_col + indent);
    }
    // The help column gets what is left of the 78 columns after first_col and two more, but never
    // under 10: a first_col of 32 gives 44.
    std::size_t text_width = std::max<std::size_t>(WIDTH > first_col + 2 ? WIDTH - first_col - 2 : 0, 10);
    // Wrapped with paragraphs kept, then split into lines so each line after the first can be
    // indented under the second column.
    std::string wrapped = wrap_text(second, text_width, "", "", true);
    auto lines = split_lines(decode(wrapped));
    // Help that wraps to nothing still ends the row's line.
    if (lines.empty()) {
      out += "\n";
      continue;
    }
    out += encode(lines[0]) + "\n";
    for (std::size_t i = 1; i < lines.size(); ++i)
      out += spaces(first_col + indent) + encode(lines[i]) + "\n";
  }
}

std::string join_opts(std::vector<std::string> opts) {
  // Short names first, as declared otherwise.
  std::stable_sort(opts.begin(), opts.end(), [](const std::string& a, const std::string& b) {
    // Anything starting with "--" ranks 2 and every other name 1; the stable sort keeps the
    // declared order within a rank, so {"--limit", "-l"} shows as "-l, --limit".
    auto prefix = [](const std::string& s) { return s.compare(0, 2, "--") == 0 ? 2 : 1; };
    return prefix(a) < prefix(b);
  });
  return join(opts, ", ");
}

std::pair<std::string, std::string> option_row(const Param& p) {
  // Flags, flag pairs and message flags take no value, so only the other kinds show their metavar.
  bool takes_value = p.kind != Kind::Flag && p.kind != Kind::FlagPair && p.kind != Kind::Message;
  std::string first = join_opts(p.opts);
  if (takes_value) first += " " + p.metavar;
  if (!p.secondary.empty()) first += " / " + join_opts(p.secondary);
  std::string help = clean_doc(p.help);
  std::vector<std::string> extra;
  if (p.shown_default) extra.push_back("default: " + *p.shown_default);
  if (p.required) extra.push_back("required");
  // The default and required notes go in brackets after two spaces, or stand alone when there is
  // no help, as in "[default: 10; required]".
  if (!extra.empty()) {
    std::string joined = join(extra, "; ");
    help = help.empty() ? "[" + joined + "]" : help + "  [" + joined + "]";
  }
  return {first, help};
}

// The summary a group lists for a command: its first sentence or paragraph, cut to `limit`.
std::string short_help(const std::string& help, std::size_t limit) {
  std::string text = clean_doc(help);
  // Only the first paragraph can become the summary.
  auto end = text.find("\n\n");
  if (end != std::string::npos) text = text.substr(0, end);
  std::vector<std::string> words;
  std::u32string current;
  for (char32_t c : decode(text)) {
    if (is_space(c)) {
      if (!current.empty()) words.push_back(encode(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) words.push_back(encode(current));
  // A leading no-rewrap marker is not a word of the summary.
  if (!words.empty() && (words[0] == std::string(1, NO_REWRAP) || words[0] == "\\b"))
    words.erase(words.begin());
  if (words.empty()) return "";

  auto join_first = [&](std::size_t n) {
    std::string out;
    for (std::size_t k = 0; k < n; ++k) out += (k ? " " : "") + words[k];
    return out;
  };
  std::size_t total = 0, i = 0;
  bool cut = false;
  for (; i < words.size(); ++i) {
    // total counts the words so far plus one space between each pair.
    total += columns(words[i]) + (i > 0);
    if (total > limit) {
      cut = true;
      break;
    }
    // A word ending in a period closes the summary there, period kept, provided it still fits.
    if (words[i].back() == '.') return join_first(i + 1);
    // Filling the limit exactly while words remain counts as a cut, since "..." must still be
    // added.
    if (total == limit && i + 1 != words.size()) {
      cut = true;
      break;
    }
  }
  if (!cut) return join_first(words.size());
  // Backs off whole words until the words kept plus "..." fit: limit 10 with "aaaa bbbb cccc" cuts
  // at the third word, total 17 drops to 12 and then 7, giving "aaaa...".
  total += 3;
  while (i > 0) {
    total -= columns(words[i]) + (i > 0);
    if (total <= limit) break;
    --i;
  }
  return join_first(i) + "...";
}

}  // namespace

// --- exposed helpers ------------------------------------------------------------------------

Node::Node(std::string name, std::string help, CLI::App* parent, bool group)
    : CLI::App("", std::move(name), parent), group_(group), help_(std::move(help)) {
  // Extras are allowed, so CLI11 does not reject unknown words, and at most one subcommand may
  // follow.
  allow_extras(true);
  require_subcommand(0, 1);
  // --help is an ordinary flag; TakeAll keeps every occurrence rather than applying another
  // multi-option policy.
  help_option_ = add_flag("--help");
  help_option_->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void Node::take_words(const std::vector<std::string>& words) {
  std::size_t next = 0;
  for (Param& p : params) {
    if (next == words.size()) break;
    // Only arguments that the command line has not filled yet take a word; options and filled
    // arguments are skipped.
    if (p.kind != Kind::Argument || p.option->count() > 0) continue;
    p.option->add_result(words[next++]);
    parse_order_.push_back(p.option);
  }
  // Words left over once the open arguments are filled become extras with Classifier::NONE, which
  // extras() returns.
  for (; next < words.size(); ++next) missing_.emplace_back(CLI::detail::Classifier::NONE, words[next]);
}

Node& node_of(CLI::App* app) {
  // Any app that is not a Node raises logic_error.
  auto* n = dynamic_cast<Node*>(app);
  if (!n) throw std::logic_error("not a command of this program");
  return *n;
}

std::string command_path(const Node& node) {
  std::vector<std::string> names;
  // Collected from the node up to the root, then joined in reverse, so the root's name comes
  // first.
  for (const CLI::App* app = &node; app; app = app->get_parent()) names.push_back(app->get_name());
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) out += (out.empty() ? "" : " ") + *it;
  return out;
}

std::string usage_line(const Node& node) {
  std::string args = "[OPTIONS]";
  for (const Param& p : node.params)
    if (p.kind == Kind::Argument) args += " " + p.metavar;
  if (node.is_group()) args += " COMMAND [ARGS]...";
  const std::string prefix = "Usage: " + command_path(node) + " ";
  // When the prefix leaves at least 20 columns, the arguments wrap beside it with continuation
  // lines indented to its width; otherwise the prefix stands alone and the arguments go below it,
  // indented by 11.
  if (WIDTH >= columns(prefix) + 20)
    return wrap_text(args, WIDTH, prefix, spaces(columns(prefix)), false);
  return prefix + "\n" + wrap_text(args, WIDTH, spaces(11), spaces(11), false);
}

std::string help_page(const Node& node) {
  std::string out = usage_line(node) + "\n";
  std::string text = clean_doc(node.help_text());
  // The help text is indented by two columns, paragraphs kept.
  if (!text.empty()) out += "\n" + wrap_text(text, WIDTH, "  ", "  ", true) + "\n";

  std::vector<std::pair<std::string, std::string>> rows;
  for (const Param& p : node.params)
    if (p.kind != Kind::Argument) rows.push_back(option_row(p));
  // The --help row is always listed last.
  rows.emplace_back("--help", "Show this message and exit.");
  out += "\nOptions:\n";
  write_definitions(out, rows, 2);

  if (node.is_group()) {
    std::vector<std::pair<std::string, const Node*>> commands;
    for (const CLI::App* sub : node.get_subcommands({}))
      commands.emplace_back(sub->get_name(), dynamic_cast<const Node*>(sub));
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!commands.empty()) {
      std::size_t widest = 0;
      for (const auto& c : commands) widest = std::max(widest, columns(c.first));
      // Summaries get 78 columns minus the widest name minus 6: a widest name of 8 leaves 64.
      std::size_t limit = WIDTH > 6 + widest ? WIDTH - 6 - widest : 0;
      std::vector<std::pair<std::string, std::string>> command_rows;
      for (const auto& [name, sub] : commands)
        command_rows.emplace_back(name, sub ? short_help(sub->help_text(), limit) : "");
      out += "\nCommands:\n";
      write_definitions(out, command_rows, 2);
    }
  }
  // Collapses trailing blank lines so that the page ends in exactly one newline.
  while (out.size() > 1 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n')
    out.pop_back();
  return out;
}

// Expands tabs, left-strips the first line, removes from every later line the smallest indentation
// found among its non-blank lines, then drops empty lines at both ends.
std::string clean_doc(const std::string& text) {
  std::vector<std::u32string> lines;
  {
    std::u32string all = expand_tabs(decode(text)), line;
    for (char32_t c : all) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    lines.push_back(line);
  }
  std::size_t margin = std::u32string::npos;
  // The margin is taken from the second line on, so a first line that follows right after the
  // opening quote does not drag it to 0.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::size_t content = lstrip(lines[i]).size();
    if (content) margin = std::min(margin, lines[i].size() - content);
  }
  if (!lines.empty()) lines[0] = lstrip(lines[0]);
  if (margin != std::u32string::npos)
    for (std::size_t i = 1; i < lines.size(); ++i)
      lines[i] = lines[i].size() > margin ? lines[i].substr(margin) : std::u32string();
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  return encode(join_lines(lines, U"\n"));
}

// Without preserve_paragraphs the whole text is one flow; with it, blank lines split paragraphs,
// each paragraph's lines are joined with spaces and rewrapped under its first line's indentation,
// and paragraphs come back separated by one empty line.
std::string wrap_text(const std::string& text, std::size_t width, const std::string& initial_indent,
                      const std::string& subsequent_indent, bool preserve_paragraphs) {
  const std::u32string initial = decode(initial_indent), subsequent = decode(subsequent_indent);
  std::u32string t = expand_tabs(decode(text));
  if (!preserve_paragraphs) return encode(join_lines(wrap_lines(t, width, initial, subsequent), U"\n"));

  struct Paragraph {
    std::size_t indent;
    bool raw;
    std::u32string text;
  };
  std::vector<Paragraph> paragraphs;
  std::vector<std::u32string> buf;
  // Set by a paragraph's first line and reset by the empty line that ends the paragraph.
  std::optional<std::size_t> indent;
  auto flush = [&] {
    if (buf.empty()) return;
    // A paragraph that opens with the marker keeps its remaining lines as written, joined by line
    // breaks.
    if (no_rewrap_marker(buf[0])) {
      std::vector<std::u32string> rest(buf.begin() + 1, buf.end());
      paragraphs.push_back({indent.value_or(0), true, join_lines(rest, U"\n")});
    } else {
      paragraphs.push_back({indent.value_or(0), false, join_lines(buf, U" ")});
    }
    buf.clear();
  };
  for (const auto& line : split_lines(t)) {
    if (line.empty()) {
      flush();
      indent.reset();
      continue;
    }
    std::u32string l = line;
    if (!indent) {
      l = lstrip(line);
      indent = line.size() - l.size();
    }
    buf.push_back(l);
  }
  flush();

  std::vector<std::u32string> out;
  for (const auto& p : paragraphs) {
    // The paragraph's own indentation, added after the caller's indent.
    std::u32string extra(p.indent, U' ');
    if (p.raw) {
      std::vector<std::u32string> lines;
      auto raw_lines = split_lines(p.text);
      for (std::size_t i = 0; i < raw_lines.size(); ++i) {
        // A marker inside a kept block stands for an empty line.
        if (no_rewrap_marker(raw_lines[i]))
          lines.emplace_back();
        else
          lines.push_back((i ? subsequent : initial) + extra + raw_lines[i]);
      }
      out.push_back(join_lines(lines, U"\n"));
    } else {
      out.push_back(join_lines(wrap_lines(p.text, width, initial + extra, subsequent + extra), U"\n"));
    }
  }
  // Paragraphs are separated by one empty line.
  return encode(join_lines(out, U"\n\n"));
}

}  // namespace orvo::cli::detail
