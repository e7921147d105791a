#pragma once
// Our declarative layer over CLI11: groups, commands, typed options and arguments, help layout,
// usage errors (status 2). Command modules declare here; the host parses and dispatches.
//
// Declaring a command:
//
//   auto& c = group.command("list", R"(List campaigns in the ad account.
//
//       \b
//       Examples:
//           orvo ads campaign list
//       )");
//   auto limit = c.integer({.names = "-l,--limit", .help = "Maximum number ...",
//                           .show_default = true}, 10);
//   auto fields = c.text({.names = "--fields", .help = output::FIELDS_HELP});
//   c.action([=](Context& ctx) { list(ctx, *limit, *fields); });
//
// Every declaring call returns a Slot: a shared pointer that holds the parsed value once the
// command runs (absent options stay std::nullopt, never "" or 0).
//
// Help texts are raw strings written as in the source: the first line, then lines with a common
// margin that the layer removes. Paragraphs are rewrapped to 78 columns; a line holding only \b
// (backslash, b) is a marker that keeps the block after it, up to the next empty line, as
// written; inside such a block a marker line shows as an empty line. The first sentence is the
// summary shown in the parent group's "Commands:" list.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/context.hpp"

namespace CLI {
class App;
}

namespace orvo::cli {

template <class T>
using Slot = std::shared_ptr<T>;

// A date and time as typed (no time zone): %Y-%m-%d, %Y-%m-%dT%H:%M:%S or %Y-%m-%d %H:%M:%S.
struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  // Seconds since the epoch, reading the value as UTC.
  std::int64_t unix_seconds_utc() const;
  bool operator==(const DateTime&) const = default;
};

// What every option declaration shares.
struct Opt {
  std::string names = "";        // "--limit", "-l,--limit", or "--x/--no-x" for flag pairs
  std::string help = "";         // help text (rewrapped in help output)
  bool required = false;         // a missing required option is a usage error
  bool show_default = false;     // show "[default: …]" in help (only where a default exists)
  std::string metavar = "";      // overrides the type's metavar (TEXT, INTEGER, …) in help
};

class Command {
 public:
  explicit Command(CLI::App* app);
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  // Positional arguments, in declaration order; name is the metavar shown (CAMPAIGN_ID).
  Slot<std::string> argument(const std::string& name);
  Slot<std::optional<std::string>> optional_argument(const std::string& name);

  // Text: absent, "" and a value stay apart.
  Slot<std::optional<std::string>> text(const Opt& opt);
  Slot<std::string> text(const Opt& opt, const std::string& default_value);

  // 64-bit integers, decimal only; negative values accepted; fractions, overflow and "" are
  // usage errors.
  Slot<std::optional<std::int64_t>> integer(const Opt& opt);
  Slot<std::int64_t> integer(const Opt& opt, std::int64_t default_value);

  // Decimal numbers.
  Slot<std::optional<double>> number(const Opt& opt);

  // One entry of a list; the list's own spelling is handed on (also when matched ignoring case).
  Slot<std::optional<std::string>> choice(const Opt& opt, const std::vector<std::string>& choices,
                                          bool ignore_case = false);
  Slot<std::string> choice(const Opt& opt, const std::vector<std::string>& choices,
                           const std::string& default_value, bool ignore_case = false);
  // A literal default must not decay to the bool of the overload above.
  Slot<std::string> choice(const Opt& opt, const std::vector<std::string>& choices,
                           const char* default_value, bool ignore_case = false) {
    return choice(opt, choices, std::string(default_value), ignore_case);
  }

  // A single switch: false unless given.
  Slot<bool> flag(const Opt& opt);
  // "--x/--no-x": true, false, or absent when neither is given (last one wins).
  Slot<std::optional<bool>> flag_pair(const Opt& opt);
  Slot<bool> flag_pair(const Opt& opt, bool default_value);

  // Repeatable options: one value per occurrence, in order; empty (or the defaults) when absent.
  Slot<std::vector<std::string>> multi_text(const Opt& opt,
                                            const std::vector<std::string>& defaults = {});
  Slot<std::vector<std::string>> multi_choice(const Opt& opt,
                                              const std::vector<std::string>& choices,
                                              bool ignore_case = false,
                                              const std::vector<std::string>& defaults = {});
  // Each value must name an existing file that is not a directory; handed on as an absolute
  // path with symbolic links resolved.
  Slot<std::vector<std::string>> multi_file(const Opt& opt);
  Slot<std::optional<std::string>> file(const Opt& opt);

  Slot<std::optional<DateTime>> datetime(const Opt& opt);

  // An eager flag (like --version): when given, prints `message` on stdout and ends with status 0
  // before anything else on its level is checked.
  void version(const Opt& opt, const std::string& message);

  // The body, run after a successful parse.
  void action(std::function<void(Context&)> body);

  CLI::App* app() const { return app_; }

 private:
  CLI::App* app_;
};

class Group {
 public:
  explicit Group(CLI::App* app);
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;

  Group& group(const std::string& name, const std::string& help);
  Command& command(const std::string& name, const std::string& help);

  CLI::App* app() const { return app_; }

 private:
  CLI::App* app_;
  std::vector<std::unique_ptr<Group>> groups_;
  std::vector<std::unique_ptr<Command>> commands_;
};

// How a command module puts its group under "orvo ads". Each module defines one static
// Registration in its source file:
//
//   static const cli::Registration registration{"campaign", &mount};
//
// where `void mount(cli::Group& ads)` declares the group on `ads`.
using MountFn = void (*)(Group& ads);
struct Registration {
  Registration(const char* name, MountFn mount);
};
struct Mount {
  const char* name;
  MountFn mount;
};
const std::vector<Mount>& registered_groups();

// One command tree, built afresh for every invocation: the host declares its root options and
// mounts the groups, then parses one command line and runs the selected command.
class Program {
 public:
  Program(const std::string& name, const std::string& help);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Group& root() { return *root_; }
  // Declares options of the root command itself. Options of any other group are declared the
  // same way through `Command options(group.app());`.
  Command& root_options() { return *root_options_; }

  // Parses `args` (the arguments after the program name). Help, an eager message or a usage
  // error is printed here and its status returned (0 or 2); otherwise returns nothing and the
  // selected command's slots hold their values.
  std::optional<int> parse(const std::vector<std::string>& args, Io& io);
  // Runs the body of the command that parse() selected.
  void run(Context& ctx) const;

 private:
  std::shared_ptr<CLI::App> app_;
  std::unique_ptr<Group> root_;
  std::unique_ptr<Command> root_options_;
  CLI::App* selected_ = nullptr;
};

}  // namespace orvo::cli
