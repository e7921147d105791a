/*
 * Declares typed command-line parameters on CLI11 apps and parses one command line into them, with
 * click-style usage errors. Each Command method adds a Param to its app's Node, holding a
 * converter that writes into a shared Slot the caller keeps; Group builds the tree of groups and
 * commands, and static Registration objects collect mount functions in a registry. Program::parse
 * rewrites the tokens for CLI11 in prepare, runs CLI11, then walks the selected path from the root
 * to the deepest app, where process_level rejects stray tokens, answers help and messages,
 * converts values in typed order and reports missing ones. Slots are filled only by parse, and run
 * needs a parse that selected a command.
 */
#include "output/output.hpp"
#include "cli/cli.hpp"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "cli/node.hpp"
#include "core/text.hpp"

namespace orvo::cli {

using text::join;
using text::lower;

using detail::BadValue;
using detail::Kind;
using detail::Node;
using detail::Param;

// --- DateTime -------------------------------------------------------------------------------

namespace {

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Indexes days[m - 1], so m must be 1 to 12; to_datetime only passes a month that read_field has
  // already bounded to that range.
  return m == 2 && leap_year(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Counts the year from March, so January and February belong to the year before and a leap day
  // falls at the end of the counted year.
  y -= m <= 2;
  // Whole 400-year cycles, with the subtraction making the division round down for negative years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from March 1: March 1 gives (153 * 0 + 2) / 5 + 0 = 0, January 1 gives
  // (153 * 10 + 2) / 5 = 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year cycle has 146097 days; the final subtraction puts 1970-01-01 at 0: y = 1969, era 4,
  // yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 = 719468.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::int64_t DateTime::unix_seconds_utc() const {
  // The fields are read as UTC, with no zone: 1970-01-02 01:00:00 gives 1 * 86400 + 3600 = 90000.
  return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
         hour * 3600 + minute * 60 + second;
}

// --- conversions ----------------------------------------------------------------------------

namespace {

// Shown both in the "does not match the formats" error and, bracketed, as the metavar of datetime
// options.
const std::vector<std::string> DATETIME_FORMATS = {"%Y-%m-%d", "%Y-%m-%dT%H:%M:%S",
                                                   "%Y-%m-%d %H:%M:%S"};

// A value from the command line as a usage error quotes it: bounded and printable.
std::string shown(const std::string& value) { return output::quoted(text::cut(value)); }

std::int64_t to_integer(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars takes an optional '-' but no '+' or blanks; "12a", "" and a number beyond int64
  // (result_out_of_range) all become this error.
  if (text.empty() || ec != std::errc() || ptr != end)
    throw BadValue{shown(text) + " is not a valid integer."};
  return value;
}

double to_number(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Same checks as to_integer; the default general format also takes forms such as "1e3", "inf"
  // and "nan", but not a leading '+'.
  if (text.empty() || ec != std::errc() || ptr != end)
    throw BadValue{shown(text) + " is not a valid float."};
  return value;
}

bool same_ignoring_case(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

std::string quoted_list(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += ", ";
    out += output::quoted(item);
  }
  return out;
}

// The list's own spelling of `text`.
std::string to_choice(const std::string& text, const std::vector<std::string>& choices,
                      bool ignore_case) {
  // An exact match is tried on every choice before any case-insensitive one, so when choices
  // differ only by case the typed spelling wins.
  for (const auto& choice : choices)
    if (choice == text) return choice;
  if (ignore_case)
    for (const auto& choice : choices)
      if (same_ignoring_case(choice, text)) return choice;
  // A one-item list reads "'x' is not 'a'." rather than "is not one of".
  if (choices.size() == 1)
    throw BadValue{shown(text) + " is not " + quoted_list(choices) + "."};
  throw BadValue{shown(text) + " is not one of " + quoted_list(choices) + "."};
}

std::string to_file(const std::string& text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An empty path skips the filesystem call; a default file_status counts as not existing, so ""
  // gets the "does not exist" error.
  auto status = text.empty() ? fs::file_status{} : fs::status(text, ec);
  if (ec || !fs::exists(status))
    throw BadValue{"File " + shown(text) + " does not exist."};
  if (fs::is_directory(status)) throw BadValue{"File " + shown(text) + " is a directory."};
  // Readability is checked by access() for the process's real user before the path is resolved.
  if (::access(text.c_str(), R_OK) != 0)
    throw BadValue{"File " + shown(text) + " is not readable."};
  // The stored value is the absolute path with symlinks and "." resolved; a file that disappears
  // after the checks above is also reported as not existing.
  auto resolved = fs::canonical(text, ec);
  if (ec) throw BadValue{"File " + shown(text) + " does not exist."};
  return resolved.string();
}

// Reads a field of one or two ASCII digits at `at`, up to the next non-digit, within
// [low, high]. `space_digit` also takes a blank before a single digit (" 5" for a day).
std::optional<int> read_field(const std::string& text, std::size_t& at, int low, int high,
                              bool space_digit = false) {
  std::size_t from = at;
  // A blank is skipped only when something follows it, so a trailing " " is not taken as a field.
  if (space_digit && from + 1 < text.size() && text[from] == ' ') ++from;
  std::size_t to = from;
  while (to < text.size() && to - from < 3 && text[to] >= '0' && text[to] <= '9') ++to;
  std::size_t digits = to - from;
  // Refuses an empty field, three or more digits, and a blank before two digits (" 12").
  if (digits == 0 || digits > 2 || (from != at && digits != 1)) return std::nullopt;
  int value = 0;
  for (std::size_t i = from; i < to; ++i) value = value * 10 + (text[i] - '0');
  if (value < low || value > high) return std::nullopt;
  // The position moves only on success, so a refused field leaves `at` where it was.
  at = to;
  return value;
}

bool take(const std::string& text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// The three formats, leniently: one-digit months, days and times, a blank before a one-digit
// day, 'T' in any case, any run of blanks for the space. A hand-written
// scan: a backtracking matcher recurses per character and overflows the stack on long input.
DateTime to_datetime(const std::string& text) {
  auto parse = [&]() -> std::optional<DateTime> {
    std::size_t at = 0;
    DateTime value{};
    value.year = 0;
    // The year is exactly four ASCII digits; "0999" passes here, and a year of 0 is refused after
    // parsing.
    for (; at < 4; ++at) {
      if (at >= text.size() || text[at] < '0' || text[at] > '9') return std::nullopt;
      value.year = value.year * 10 + (text[at] - '0');
    }
    auto month = take(text, at, '-') ? read_field(text, at, 1, 12) : std::nullopt;
    // Only the day may have a leading blank: "2024-03- 5" is read as day 5.
    auto day = month && take(text, at, '-') ? read_field(text, at, 1, 31, true) : std::nullopt;
    if (!day) return std::nullopt;
    value.month = *month;
    value.day = *day;
    // A date alone is accepted, with hour, minute and second left at zero.
    if (at == text.size()) return value;
    if (text[at] == 'T' || text[at] == 't') {
      ++at;
    } else {
      std::size_t blanks = at;
      while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
      if (at == blanks) return std::nullopt;
    }
    auto hour = read_field(text, at, 0, 23);
    auto minute = hour && take(text, at, ':') ? read_field(text, at, 0, 59) : std::nullopt;
    auto second = minute && take(text, at, ':') ? read_field(text, at, 0, 59) : std::nullopt;
    // All three time fields are needed and nothing may follow: "2024-03-05T10:00" and
    // "2024-03-05T10:00:00Z" both fail.
    if (!second || at != text.size()) return std::nullopt;
    value.hour = *hour;
    value.minute = *minute;
    value.second = *second;
    return value;
  };
  auto value = parse();
  // The day is checked against its month and year only here: "2023-02-29" and "2024-04-31" fail,
  // "2024-02-29" passes.
  if (value && value->year >= 1 && value->day <= days_in_month(value->year, value->month))
    return *value;
  throw BadValue{shown(text) + " does not match the formats " +
                 quoted_list(DATETIME_FORMATS) + "."};
}

// Drops blanks anywhere and empty parts: "--a, ,-b" gives {"--a", "-b"}.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == sep) {
      parts.push_back(part);
      part.clear();
    } else if (c != ' ') {
      part += c;
    }
  }
  parts.push_back(part);
  parts.erase(std::remove(parts.begin(), parts.end(), std::string()), parts.end());
  return parts;
}

// "--tranzo-budget-sharing" -> "tranzo-budget-sharing"
std::string without_prefix(const std::string& opt) {
  // A text of only dashes is returned whole.
  auto i = opt.find_first_not_of('-');
  return i == std::string::npos ? opt : opt.substr(i);
}

Node& node(CLI::App* app) { return detail::node_of(app); }

// Adds an option that stores raw texts, one per occurrence.
CLI::Option* add_value_option(Node& n, const std::vector<std::string>& opts) {
  auto* option = n.add_option(join(opts, ","));
  // Every occurrence is kept so the Param sees all raw texts; single-valued parameters then use
  // the last one through accept_last.
  option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // Each occurrence takes exactly one following token, never a run of words.
  option->allow_extra_args(false);
  return option;
}

Param& add_param(Node& n, const Opt& opt, Kind kind, const std::string& metavar) {
  Param p;
  p.kind = kind;
  p.opts = split(opt.names, ',');
  p.help = opt.help;
  p.metavar = opt.metavar.empty() ? metavar : opt.metavar;
  p.required = opt.required;
  // Flags, flag pairs and messages get no value option here; their callers add a CLI11 flag
  // themselves.
  if (kind != Kind::Flag && kind != Kind::FlagPair && kind != Kind::Message)
    p.option = add_value_option(n, p.opts);
  n.params.push_back(std::move(p));
  return n.params.back();
}

template <class T, class F>
void accept_last(Param& p, const Slot<T>& slot, F convert) {
  // Only the last occurrence counts: "--limit 5 --limit 7" stores 7. A BadValue from the converter
  // reaches process_level, which turns it into a usage error.
  p.accept = [slot, convert](const std::vector<std::string>& raw) { *slot = convert(raw.back()); };
}

std::string choice_metavar(const std::vector<std::string>& choices) {
  return "[" + join(choices, "|") + "]";
}

}  // namespace

// --- Command --------------------------------------------------------------------------------

Command::Command(CLI::App* app) : app_(app) {}

Slot<std::string> Command::argument(const std::string& name) {
  auto slot = std::make_shared<std::string>();
  Node& n = node(app_);
  Param p;
  p.kind = Kind::Argument;
  p.opts = {name};
  p.metavar = name;
  p.required = true;
  // TakeAll, as for options, so a repeated positional is still read through its last value.
  p.option = n.add_option(name);
  p.option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  accept_last(p, slot, [](const std::string& v) { return v; });
  n.params.push_back(std::move(p));
  return slot;
}

Slot<std::optional<std::string>> Command::optional_argument(const std::string& name) {
  auto slot = std::make_shared<std::optional<std::string>>();
  Node& n = node(app_);
  Param p;
  p.kind = Kind::Argument;
  p.opts = {name};
  // The brackets mark the argument as optional in help; unlike argument(), required stays false.
  p.metavar = "[" + name + "]";
  p.option = n.add_option(name);
  p.option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  accept_last(p, slot, [](const std::string& v) { return std::optional<std::string>(v); });
  n.params.push_back(std::move(p));
  return slot;
}

Slot<std::optional<std::string>> Command::text(const Opt& opt) {
  auto slot = std::make_shared<std::optional<std::string>>();
  accept_last(add_param(node(app_), opt, Kind::Text, "TEXT"), slot,
              [](const std::string& v) { return std::optional<std::string>(v); });
  return slot;
}

Slot<std::string> Command::text(const Opt& opt, const std::string& default_value) {
  auto slot = std::make_shared<std::string>(default_value);
  Param& p = add_param(node(app_), opt, Kind::Text, "TEXT");
  // The default is shown in help only when asked for and non-empty; the slot starts with it either
  // way.
  if (opt.show_default && !default_value.empty()) p.shown_default = default_value;
  accept_last(p, slot, [](const std::string& v) { return v; });
  return slot;
}

Slot<std::optional<std::int64_t>> Command::integer(const Opt& opt) {
  auto slot = std::make_shared<std::optional<std::int64_t>>();
  accept_last(add_param(node(app_), opt, Kind::Integer, "INTEGER"), slot,
              [](const std::string& v) { return std::optional<std::int64_t>(to_integer(v)); });
  return slot;
}

Slot<std::int64_t> Command::integer(const Opt& opt, std::int64_t default_value) {
  auto slot = std::make_shared<std::int64_t>(default_value);
  Param& p = add_param(node(app_), opt, Kind::Integer, "INTEGER");
  if (opt.show_default) p.shown_default = std::to_string(default_value);
  accept_last(p, slot, to_integer);
  return slot;
}

Slot<std::optional<double>> Command::number(const Opt& opt) {
  auto slot = std::make_shared<std::optional<double>>();
  accept_last(add_param(node(app_), opt, Kind::Number, "FLOAT"), slot,
              [](const std::string& v) { return std::optional<double>(to_number(v)); });
  return slot;
}

Slot<std::optional<std::string>> Command::choice(const Opt& opt,
                                                 const std::vector<std::string>& choices,
                                                 bool ignore_case) {
  auto slot = std::make_shared<std::optional<std::string>>();
  Param& p = add_param(node(app_), opt, Kind::Choice, choice_metavar(choices));
  p.choices = choices;
  accept_last(p, slot, [choices, ignore_case](const std::string& v) {
    return std::optional<std::string>(to_choice(v, choices, ignore_case));
  });
  return slot;
}

Slot<std::string> Command::choice(const Opt& opt, const std::vector<std::string>& choices,
                                  const std::string& default_value, bool ignore_case) {
  auto slot = std::make_shared<std::string>(default_value);
  Param& p = add_param(node(app_), opt, Kind::Choice, choice_metavar(choices));
  p.choices = choices;
  if (opt.show_default && !default_value.empty()) p.shown_default = default_value;
  accept_last(p, slot, [choices, ignore_case](const std::string& v) {
    return to_choice(v, choices, ignore_case);
  });
  return slot;
}

Slot<bool> Command::flag(const Opt& opt) {
  auto slot = std::make_shared<bool>(false);
  Node& n = node(app_);
  Param& p = add_param(n, opt, Kind::Flag, "");
  // add_param skipped the value option for Kind::Flag, so the flag is created here from the names
  // it split.
  p.option = n.add_flag(join(p.opts, ","));
  p.option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  p.set_flag = [slot](bool v) { *slot = v; };
  return slot;
}

namespace {

Param& add_flag_pair(Node& n, const Opt& opt) {
  // "--x/--no-x" gives "--x" as the names that set true and "--no-x" as those that set false;
  // without a slash every name sets true and there is no negative flag.
  auto slash = opt.names.find('/');
  Opt primary = opt;
  primary.names = opt.names.substr(0, slash);
  Param& p = add_param(n, primary, Kind::FlagPair, "");
  if (slash != std::string::npos) p.secondary = split(opt.names.substr(slash + 1), ',');
  p.option = n.add_flag(join(p.opts, ","));
  p.option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  if (!p.secondary.empty()) {
    p.negative = n.add_flag(join(p.secondary, ","));
    p.negative->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }
  return p;
}

}  // namespace

Slot<std::optional<bool>> Command::flag_pair(const Opt& opt) {
  auto slot = std::make_shared<std::optional<bool>>();
  Param& p = add_flag_pair(node(app_), opt);
  p.set_flag = [slot](bool v) { *slot = v; };
  return slot;
}

Slot<bool> Command::flag_pair(const Opt& opt, bool default_value) {
  auto slot = std::make_shared<bool>(default_value);
  Param& p = add_flag_pair(node(app_), opt);
  if (opt.show_default) {
    // Help shows the name that yields the default, dashes removed: "--x/--no-x" with default true
    // shows "x", with default false "no-x"; with no negative names the primary one is shown.
    const auto& shown = default_value || p.secondary.empty() ? p.opts : p.secondary;
    if (!shown.empty()) p.shown_default = without_prefix(shown.front());
  }
  p.set_flag = [slot](bool v) { *slot = v; };
  return slot;
}

Slot<std::vector<std::string>> Command::multi_text(const Opt& opt,
                                                   const std::vector<std::string>& defaults) {
  auto slot = std::make_shared<std::vector<std::string>>(defaults);
  Param& p = add_param(node(app_), opt, Kind::Text, "TEXT");
  p.multiple = true;
  if (opt.show_default && !defaults.empty()) p.shown_default = join(defaults, ", ");
  // Given values replace the defaults entirely rather than adding to them; accept runs only when
  // the option was typed.
  p.accept = [slot](const std::vector<std::string>& raw) { *slot = raw; };
  return slot;
}

Slot<std::vector<std::string>> Command::multi_choice(const Opt& opt,
                                                     const std::vector<std::string>& choices,
                                                     bool ignore_case,
                                                     const std::vector<std::string>& defaults) {
  auto slot = std::make_shared<std::vector<std::string>>(defaults);
  Param& p = add_param(node(app_), opt, Kind::Choice, choice_metavar(choices));
  p.multiple = true;
  p.choices = choices;
  if (opt.show_default && !defaults.empty()) p.shown_default = join(defaults, ", ");
  p.accept = [slot, choices, ignore_case](const std::vector<std::string>& raw) {
    std::vector<std::string> values;
    // Each value is checked and respelled; the first one not in the list makes the whole option a
    // usage error.
    for (const auto& v : raw) values.push_back(to_choice(v, choices, ignore_case));
    *slot = std::move(values);
  };
  return slot;
}

Slot<std::vector<std::string>> Command::multi_file(const Opt& opt) {
  auto slot = std::make_shared<std::vector<std::string>>();
  Param& p = add_param(node(app_), opt, Kind::File, "FILE");
  p.multiple = true;
  p.accept = [slot](const std::vector<std::string>& raw) {
    std::vector<std::string> values;
    // Each path goes through to_file, so the slot holds resolved absolute paths.
    for (const auto& v : raw) values.push_back(to_file(v));
    *slot = std::move(values);
  };
  return slot;
}

Slot<std::optional<std::string>> Command::file(const Opt& opt) {
  auto slot = std::make_shared<std::optional<std::string>>();
  accept_last(add_param(node(app_), opt, Kind::File, "FILE"), slot,
              [](const std::string& v) { return std::optional<std::string>(to_file(v)); });
  return slot;
}

Slot<std::optional<DateTime>> Command::datetime(const Opt& opt) {
  auto slot = std::make_shared<std::optional<DateTime>>();
  accept_last(add_param(node(app_), opt, Kind::DateTime, choice_metavar(DATETIME_FORMATS)), slot,
              [](const std::string& v) { return std::optional<DateTime>(to_datetime(v)); });
  return slot;
}

void Command::version(const Opt& opt, const std::string& message) {
  Node& n = node(app_);
  Param& p = add_param(n, opt, Kind::Message, "");
  p.option = n.add_flag(join(p.opts, ","));
  p.option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // process_level prints this text and stops parsing when the flag is the first eager option
  // typed.
  p.message = message;
}

// Stored on the node; Program::run calls it once parse has selected this command.
void Command::action(std::function<void(Context&)> body) { node(app_).body = std::move(body); }

// --- Group, registry ------------------------------------------------------------------------

Group::Group(CLI::App* app) : app_(app) {}

Group& Group::group(const std::string& name, const std::string& help) {
  // The last argument is true here, as for Program's root, and false for commands; process_level
  // relies on it through is_group().
  auto* child = app_->add_subcommand(std::make_shared<Node>(name, help, app_, true));
  // Held through unique_ptr so the returned references stay valid as siblings are added.
  groups_.push_back(std::make_unique<Group>(child));
  return *groups_.back();
}

Command& Group::command(const std::string& name, const std::string& help) {
  auto* child = app_->add_subcommand(std::make_shared<Node>(name, help, app_, false));
  commands_.push_back(std::make_unique<Command>(child));
  return *commands_.back();
}

namespace {
std::vector<Mount>& registry() {
  // A function-local static, so Registration objects in any translation unit can add to it during
  // static initialisation whatever the order.
  static std::vector<Mount> mounts;
  return mounts;
}
}  // namespace

Registration::Registration(const char* name, MountFn mount) { registry().push_back({name, mount}); }

const std::vector<Mount>& registered_groups() { return registry(); }

// --- parsing --------------------------------------------------------------------------------

namespace {

struct UsageError {
  const Node* node;
  std::string message;
};

struct Tokens {
  // In the original order, with "--name=" already split in two.
  std::vector<std::string> parsed;            // what CLI11 reads
  // Absent when no "--" was typed, empty when it was the last token.
  std::optional<std::vector<std::string>> rest;  // what follows "--": plain words
};

// Prepares the command line for CLI11. "--name=" means the empty text, but CLI11 reads it as
// "no inline value" and takes the next argument: the empty text goes in as a separate argument.
// CLI11 also hands whatever follows "--" in a command to its parent group: we keep those words
// back and give them to the deepest command ourselves. A token that is the value of the option
// before it is left alone.
Tokens prepare(const std::vector<std::string>& args, const CLI::App& root) {
  // Every long and short name, across the whole tree, of options that expect at least one value;
  // positionals and flags are left out.
  std::vector<std::string> value_options;
  std::function<void(const CLI::App&)> collect = [&](const CLI::App& app) {
    for (const auto* option : app.get_options()) {
      if (option->get_positional() || option->get_expected_min() == 0) continue;
      for (const auto& l : option->get_lnames()) value_options.push_back("--" + l);
      for (const auto& s : option->get_snames()) value_options.push_back("-" + s);
    }
    for (const auto* sub : app.get_subcommands({})) collect(*sub);
  };
  collect(root);
  auto takes_value = [&](const std::string& token) {
    return std::find(value_options.begin(), value_options.end(), token) != value_options.end();
  };

  Tokens out;
  bool expecting_value = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& token = args[i];
    // The token after a value option goes through untouched, so "--name --" or "--name --x=" keep
    // that text as the value.
    if (expecting_value) {
      out.parsed.push_back(token);
      expecting_value = false;
      continue;
    }
    if (token == "--") {
      // Words after "--" never reach CLI11; parse hands them to the deepest command.
      out.rest.emplace(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    // "--name=" becomes "--name" and ""; the size test leaves "--=" alone.
    if (token.size() > 3 && token.compare(0, 2, "--") == 0 &&
        token.find('=') == token.size() - 1) {
      out.parsed.push_back(token.substr(0, token.size() - 1));
      out.parsed.push_back("");
      continue;
    }
    out.parsed.push_back(token);
    // Only exact names match, so "--limit=5" does not mark the next token as a value.
    expecting_value = takes_value(token);
  }
  return out;
}

// The option name a "requires an argument" error names: "--limit" or the last letter of "-fl".
std::string option_token_name(const std::string& token) {
  // "--limit=5" gives "--limit"; "-fl" gives "-l", the letter that expected the value.
  if (token.compare(0, 2, "--") == 0) return token.substr(0, token.find('='));
  if (token.size() >= 2) return std::string("-") + token.back();
  return token;
}

std::string error_hint(const Param& p) {
  if (p.kind == Kind::Argument) return "'" + p.metavar + "'";
  std::string hint;
  for (const auto& opt : p.opts) {
    if (!hint.empty()) hint += " / ";
    hint += "'" + opt + "'";
  }
  return hint;
}

std::string missing_message(const Param& p) {
  std::string text = (p.kind == Kind::Argument ? "Missing argument " : "Missing option ") +
                     error_hint(p) + ".";
  // Choices are listed one per line, each indented by a tab.
  if (!p.choices.empty()) text += " Choose from:\n\t" + join(p.choices, ",\n\t");
  return text;
}

std::size_t first_index(const std::vector<CLI::Option*>& order, const Param& p) {
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] == p.option || (p.negative && order[i] == p.negative)) return i;
  return order.size();
}

std::size_t last_index(const std::vector<CLI::Option*>& order, const CLI::Option* option) {
  for (std::size_t i = order.size(); i-- > 0;)
    if (order[i] == option) return i;
  return order.size();
}

bool given(const Param& p) {
  return (p.option && p.option->count() > 0) || (p.negative && p.negative->count() > 0);
}

enum class Outcome { Continue, Done };

// Checks and converts one level of the command line. Prints help or an eager message and
// returns Done; throws UsageError.
Outcome process_level(Node& n, bool deepest, const std::optional<std::string>& missing_value,
                      Io& io) {
  // What the tokenizer refused, in order: an unknown option; a flag given a value; an option
  // left without its value at the end. For a group, a word ends its own arguments.
  for (const auto& [kind, token] : n.extras()) {
    if (kind == CLI::detail::Classifier::LONG)
      throw UsageError{&n,
                       "No such option: " + text::excerpt(token.substr(0, token.find('=')))};
    // Only the dash and first letter are quoted, so "-xyz" is reported as "-x".
    if (kind == CLI::detail::Classifier::SHORT)
      throw UsageError{&n, "No such option: " + text::printable(token.substr(0, 2))};
    if (kind == CLI::detail::Classifier::NONE && n.is_group()) break;
  }
  for (const Param& p : n.params) {
    if (p.kind != Kind::Flag && p.kind != Kind::FlagPair && p.kind != Kind::Message) continue;
    for (const auto* option : {p.option, p.negative}) {
      if (!option) continue;
      // CLI11 records "true" for a bare flag; any other result means a value was attached, as in
      // "--verbose=yes".
      for (const auto& result : option->results())
        if (result != "true" && !option->get_lnames().empty())
          throw UsageError{&n, "Option '--" + option->get_lnames().front() +
                                   "' does not take a value."};
    }
  }
  // Only the deepest level reports it, after its unknown-option and flag checks and after every
  // outer level has passed.
  if (deepest && missing_value)
    throw UsageError{&n, "Option '" + *missing_value + "' requires an argument."};

  // Eager options: help and messages, the first one typed wins.
  const auto& order = n.parse_order();
  // Options in the order typed: "--version --help" prints the message, "--help --version" the
  // help, and neither values nor required options are checked then.
  for (const auto* option : order) {
    if (option == n.help_option()) {
      io.out << detail::help_page(n);
      return Outcome::Done;
    }
    for (const Param& p : n.params)
      if (p.kind == Kind::Message && option == p.option) {
        io.out << p.message << "\n";
        return Outcome::Done;
      }
  }

  // Values given, in the order first typed; then the others, in declaration order.
  std::vector<const Param*> typed, others;
  for (const Param& p : n.params) (given(p) ? typed : others).push_back(&p);
  // stable_sort keeps declaration order among parameters with the same first position.
  std::stable_sort(typed.begin(), typed.end(), [&](const Param* a, const Param* b) {
    return first_index(order, *a) < first_index(order, *b);
  });
  for (const Param* p : typed) {
    if (p->kind == Kind::Message) continue;
    if (p->set_flag) {
      bool value = true;
      // Without the negative flag a given pair is true; with both, the one typed last wins: "--x
      // --no-x" is false, "--no-x --x" true.
      if (p->negative && p->negative->count() > 0)
        value = p->option->count() > 0 &&
                last_index(order, p->option) > last_index(order, p->negative);
      p->set_flag(value);
      continue;
    }
    try {
      // Values are converted in typed order, so the first bad value typed is the one reported.
      p->accept(p->option->results());
    } catch (const BadValue& bad) {
      throw UsageError{&n, "Invalid value for " + error_hint(*p) + ": " + bad.message};
    }
  }
  // Parameters not given keep their default, unchecked; only a required one is an error.
  for (const Param* p : others)
    if (p->required) throw UsageError{&n, missing_message(*p)};

  // Words left over.
  std::vector<std::string> words;
  for (const auto& [kind, token] : n.extras())
    if (kind == CLI::detail::Classifier::NONE) words.push_back(token);
  if (!words.empty()) {
    // For a group, a leftover word is a command name it does not have.
    if (n.is_group()) throw UsageError{&n, "No such command " + shown(words.front()) + "."};
    throw UsageError{&n, std::string(words.size() == 1 ? "Got unexpected extra argument ("
                                                       : "Got unexpected extra arguments (") +
                             text::excerpt(join(words, " ")) + ")"};
  }
  return Outcome::Continue;
}

}  // namespace

Program::Program(const std::string& name, const std::string& help)
    : app_(std::make_shared<Node>(name, help, nullptr, true)),
      root_(std::make_unique<Group>(app_.get())),
      root_options_(std::make_unique<Command>(app_.get())) {}

Program::~Program() = default;

std::optional<int> Program::parse(const std::vector<std::string>& args, Io& io) {
  // Cleared first, so run after a failed or finished parse throws instead of running an earlier
  // command.
  selected_ = nullptr;
  Tokens tokens = prepare(args, *app_);
  std::optional<std::string> missing_value;
  // CLI11's vector overload of parse consumes arguments from the back, so it takes them reversed.
  std::vector<std::string> reversed(tokens.parsed.rbegin(), tokens.parsed.rend());
  try {
    app_->parse(reversed);
  } catch (const CLI::ArgumentMismatch&) {
    // Only the last argument can lack its value: every option takes the next one, whatever it is.
    missing_value = tokens.parsed.empty() ? std::string() : option_token_name(tokens.parsed.back());
  }

  std::vector<Node*> path{&node(app_.get())};
  // Follows the subcommand CLI11 selected at each level down to the deepest one reached.
  while (!path.back()->get_subcommands().empty())
    path.push_back(&node(path.back()->get_subcommands().front()));
  // Words after "--" go only to the deepest command, and not when the line already ended in an
  // option without its value.
  if (tokens.rest && !missing_value) path.back()->take_words(*tokens.rest);

  try {
    for (std::size_t i = 0; i < path.size(); ++i) {
      // Root first: an outer level's usage error is reported before an inner one, and an eager
      // option at an outer level stops before inner levels are checked.
      if (process_level(*path[i], i + 1 == path.size(), missing_value, io) == Outcome::Done)
        return 0;
    }
    Node& last = *path.back();
    if (last.is_group()) {
      // A bare group shows its help; a group given options but no command is a usage error.
      if (last.parse_order().empty() && last.extras().empty()) {
        io.err << detail::help_page(last);
        return 2;
      }
      throw UsageError{&last, "Missing command."};
    }
    selected_ = &last;
    return std::nullopt;
  } catch (const UsageError& error) {
    // Usage line, a hint naming the failing level's command path, then the message, on stderr,
    // with status 2.
    io.err << detail::usage_line(*error.node) << "\n"
           << "Try '" << detail::command_path(*error.node) << " --help' for help.\n\n"
           << "Error: " << error.message << "\n";
    return 2;
  }
}

void Program::run(Context& ctx) const {
  // Run needs a successful parse that selected a command; a help page, message or usage error
  // leaves none.
  if (!selected_) throw std::logic_error("no command selected");
  const auto& body = node(selected_).body;
  if (body) body(ctx);
}

}  // namespace orvo::cli
