#pragma once
// Internal to the cli layer: the CLI11 app of one group or command, carrying what CLI11 does not
// keep for us (kinds, conversions, help layout data, the body).
//
// CLI11 only splits the command line and walks the tree here: every option stores raw texts and
// every app accepts extras, so CLI11 itself never rejects anything. Conversions, required checks
// and the usage errors are ours, made level by level in one fixed order of checks.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/context.hpp"

namespace orvo::cli::detail {

enum class Kind {
  Argument,
  Text,
  Integer,
  Number,
  Choice,
  Flag,
  FlagPair,
  File,
  DateTime,
  Message,  // eager flag that prints a text and ends with status 0 (--version)
};

// A value the user typed that its option refuses; `message` follows "Invalid value for ...: ".
struct BadValue {
  std::string message;
};

struct Param {
  Kind kind = Kind::Text;
  std::vector<std::string> opts;       // as declared: "-l", "--limit"; the name for arguments
  std::vector<std::string> secondary;  // the negative forms of a flag pair
  CLI::Option* option = nullptr;
  CLI::Option* negative = nullptr;
  std::string help;
  std::string metavar;  // as shown in help and usage
  bool required = false;
  bool multiple = false;
  std::optional<std::string> shown_default;  // "[default: …]" text, when the help shows one
  std::vector<std::string> choices;          // for missing-choice hints
  std::string message;                       // Kind::Message
  // Converts the raw values of the occurrences (in order) and stores them; throws BadValue.
  std::function<void(const std::vector<std::string>&)> accept;
  // Flags and flag pairs: the value the command line settled on.
  std::function<void(bool)> set_flag;
};

class Node : public CLI::App {
 public:
  Node(std::string name, std::string help, CLI::App* parent, bool group);

  using Extras = std::vector<std::pair<CLI::detail::Classifier, std::string>>;
  const Extras& extras() const { return missing_; }

  // Words that followed "--": they fill the arguments still open, in order; the rest are extras.
  void take_words(const std::vector<std::string>& words);

  bool is_group() const { return group_; }
  const std::string& help_text() const { return help_; }
  CLI::Option* help_option() const { return help_option_; }

  std::vector<Param> params;
  std::function<void(Context&)> body;

 private:
  bool group_;
  std::string help_;
  CLI::Option* help_option_ = nullptr;
};

Node& node_of(CLI::App* app);

// "orvo ads campaign get"
std::string command_path(const Node& node);
// "Usage: orvo ads campaign get [OPTIONS] CAMPAIGN_ID"
std::string usage_line(const Node& node);
// The whole help page, ending in one newline.
std::string help_page(const Node& node);

// Text layout shared by help pages (exposed for tests).
std::string clean_doc(const std::string& text);
std::string wrap_text(const std::string& text, std::size_t width, const std::string& initial_indent,
                      const std::string& subsequent_indent, bool preserve_paragraphs);

}  // namespace orvo::cli::detail
