/*
 * Turns a JSON option's value into a parsed document. A value starting with "@" names a file when
 * the option allows files. The file's existence is checked first, then it is read with a size cap,
 * then parsed, then checked to be an object when the option demands one. Every failure goes
 * through fail with the default status 2. The path is shown in messages normalised or as typed,
 * and passed through text::printable.
 */
#include "commands/shared/json_option.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "commands/shared/report.hpp"
#include "core/json.hpp"
#include "core/text.hpp"

namespace orvo::commands::shared {

namespace {

// A path as users expect to see it in messages: repeated separators collapsed (a leading pair
// kept), "." components and a trailing separator dropped; "" and "./" become ".".
std::string normalised(const std::string& path) {
  // The root prefix is kept apart from the parts so the part loop can drop empty pieces without
  // losing it.
  std::string lead;
  std::size_t i = 0;
  // Exactly two leading slashes are kept, while three or more collapse to one: "//a//./b/" gives
  // "//a/b", "///x" gives "/x".
  if (path.rfind("//", 0) == 0 && path.rfind("///", 0) != 0) {
    lead = "//";
    i = 2;
  } else if (!path.empty() && path[0] == '/') {
    lead = "/";
  }
  std::string out;
  while (i < path.size()) {
    auto end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(i, end - i);
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    i = end + 1;
  }
  // "", "." and "./" all leave both lead and out empty and become "."; "/" keeps its lead and
  // stays "/".
  if (lead.empty() && out.empty()) return ".";
  return lead + out;
}

enum class ReadResult { Ok, Failed, TooLarge };

// The whole file up to `limit` bytes; pipes and special files are read like plain ones.
ReadResult read_file(const std::string& path, std::size_t limit, std::string& content,
                     std::string& reason) {
  // O_CLOEXEC keeps the descriptor from leaking into any process the command starts later.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return ReadResult::Failed;
  }
  struct stat st {};
  // A directory can be opened read-only, so it is reported as EISDIR here rather than by whatever
  // the first read would do; a failed fstat is not an error and reading simply goes on.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    reason = std::strerror(EISDIR);
    return ReadResult::Failed;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A read interrupted by a signal is retried rather than reported as a failure.
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      ::close(fd);
      return ReadResult::Failed;
    }
    // The limit is checked before appending, so `content` never exceeds it: a file of exactly
    // 8388608 bytes passes, one byte more gives TooLarge; an endless source such as /dev/zero
    // stops after at most limit plus one buffer read.
    if (content.size() + static_cast<std::size_t>(n) > limit) {
      ::close(fd);
      return ReadResult::TooLarge;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ReadResult::Ok;
}

// The parser's text plus the offset of the fault, when it has one.
std::string parse_error_text(const nlohmann::ordered_json::parse_error& error) {
  std::string text = json_error_text(error);
  // A byte of 0 means the parser gave no position; otherwise the 1-based byte becomes a 0-based
  // offset, so byte 5 is shown as "(char 4)".
  if (error.byte == 0) return text;
  return text + " (char " + std::to_string(error.byte - 1) + ")";
}

}  // namespace

sdk::Json load_json_arg(Context& ctx, const std::string& value, const JsonOption& option) {
  const std::string& flag = option.flag;
  std::string document;
  // Without `files`, "@x" falls to the inline branch and later fails to parse.
  if (option.files && !value.empty() && value[0] == '@') {
    const std::string path = value.substr(1);
    const std::string shown = text::printable(option.normalise_path ? normalised(path) : path);
    // As typed, "@" alone names the empty path, which exists nowhere; normalised, it is ".".
    const std::string target = option.normalise_path && path.empty() ? "." : path;
    // The error_code overload keeps exists from throwing; a stat error makes it return false,
    // which is reported as not found.
    std::error_code ec;
    if (target.empty() || !std::filesystem::exists(target, ec))
      fail(ctx, flag + ": file not found: " + shown);
    std::string reason;
    // `document` is still empty here, which read_file relies on since it appends. Each failing
    // case ends in fail, which does not return, so no case falls through.
    switch (read_file(target, kMaxJsonFileBytes, document, reason)) {
      case ReadResult::Ok:
        break;
      case ReadResult::Failed:
        fail(ctx, flag + ": cannot read file: " + shown + " (" + reason + ")");
      case ReadResult::TooLarge:
        fail(ctx, flag + ": file too large: " + shown + " (more than 8 MiB)");
    }
  } else {
    document = value;
  }

  sdk::Json parsed;
  try {
    parsed = parse_json(document);
  } catch (const sdk::Json::parse_error& error) {
    // Inline-only options get the short message without the parser's detail.
    if (!option.files) fail(ctx, flag + " must be valid JSON.");
    fail(ctx, flag + ": invalid JSON (" + parse_error_text(error) + ").");
  }
  // The object check runs after parsing, so "[1]" passes parsing and only then fails here when
  // object_only is set.
  if (option.object_only && !parsed.is_object())
    fail(ctx, flag + ": expected a JSON object (e.g. '{...}').");
  return parsed;
}

}  // namespace orvo::commands::shared
