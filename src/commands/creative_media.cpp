// Media files of creatives (validation and upload) and the module's JSON option reader.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "core/json.hpp"
#include "cli/report.hpp"
#include "core/text.hpp"
#include "commands/creative.hpp"

namespace orvo::commands::creative {

namespace fs = std::filesystem;

namespace {

// The suffix of a file name: from its last dot, unless that dot is its first or last character.
std::string suffix_of(const std::string& file_name) {
  auto dot = file_name.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == file_name.size()) return "";
  return file_name.substr(dot);
}

// A path as users expect to see it in messages: repeated separators collapsed (a leading pair
// kept), "." components and a trailing separator dropped; "" and "./" become ".".
std::string normalised(const std::string& path) {
  std::string lead;
  std::size_t i = 0;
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
  if (lead.empty() && out.empty()) return ".";
  return lead + out;
}

// The whole file, or the reason it cannot be read (a directory, no permission, ...).
bool read_file(const std::string& path, std::string& content, std::string& reason) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    reason = std::strerror(EISDIR);
    return false;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      ::close(fd);
      return false;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

// The parser's text plus the offset of the fault, when it has one.
std::string parse_error_text(const Json::parse_error& error) {
  std::string text = json_error_text(error);
  if (error.byte == 0) return text;
  return text + " (char " + std::to_string(error.byte - 1) + ")";
}

}  // namespace

fs::path validate_media_path(Context& ctx, const std::string& file_path,
                             const std::set<std::string>& allowed_extensions) {
  fs::path path(file_path);
  std::error_code ec;
  if (!fs::exists(path, ec)) cli::fail(ctx, "File not found: " + file_path);

  std::string ext = text::lower(suffix_of(path.filename().string()));
  if (!allowed_extensions.count(ext)) {
    // A std::set iterates in sorted order.
    const std::vector<std::string> list(allowed_extensions.begin(), allowed_extensions.end());
    cli::fail(ctx, "Unsupported format '" + ext + "'.\nSupported: " + text::join(list, ", "));
  }
  return path;
}

std::string upload_image(const sdk::Vaultra& ad_account, const fs::path& file_path) {
  sdk::AdImage image(ad_account.get_id());
  image[sdk::AdImage::Field::filename] = file_path.string();
  image.remote_create();
  const Json& hash = image[sdk::AdImage::Field::hash];
  return hash.is_string() ? hash.get<std::string>() : std::string();
}

std::string upload_video(const sdk::Vaultra& ad_account, const fs::path& file_path) {
  sdk::AdVideo video(ad_account.get_id());
  video[sdk::AdVideo::Field::filepath] = file_path.string();
  video.remote_create();
  return video.get_id();
}

Json load_json_arg(Context& ctx, const std::string& value, const std::string& flag) {
  std::string document;
  if (!value.empty() && value[0] == '@') {
    std::string path = value.substr(1);
    std::error_code ec;
    if (!fs::exists(fs::path(path.empty() ? "." : path), ec))
      cli::fail(ctx, flag + ": file not found: " + normalised(path));
    std::string reason;
    if (!read_file(path.empty() ? "." : path, document, reason))
      cli::fail(ctx, flag + ": cannot read file: " + normalised(path) + " (" + reason + ")");
  } else {
    document = value;
  }

  Json parsed;
  try {
    parsed = parse_json(document);
  } catch (const Json::parse_error& error) {
    cli::fail(ctx, flag + ": invalid JSON (" + parse_error_text(error) + ").");
  }
  if (!parsed.is_object()) cli::fail(ctx, flag + ": expected a JSON object (e.g. '{...}').");
  return parsed;
}

}  // namespace orvo::commands::creative
