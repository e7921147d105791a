// Media files of creatives: validation and upload.
#include <string>
#include <system_error>
#include <vector>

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

}  // namespace

fs::path validate_media_path(Context& ctx, const std::string& file_path,
                             const std::set<std::string>& allowed_extensions) {
  fs::path path(file_path);
  std::error_code ec;
  // Looked at, not opened: opening a pipe nobody writes to would wait for ever, and one that
  // is fed would be streamed for ever.
  fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) shared::fail(ctx, "File not found: " + text::printable(file_path));
  if (!fs::is_regular_file(status))
    shared::fail(ctx, "Not a regular file: " + text::printable(file_path));

  std::string ext = text::lower(suffix_of(path.filename().string()));
  if (!allowed_extensions.count(ext)) {
    // A std::set iterates in sorted order.
    const std::vector<std::string> list(allowed_extensions.begin(), allowed_extensions.end());
    shared::fail(ctx, "Unsupported format '" + text::printable(ext) +
                          "'.\nSupported: " + text::join(list, ", "));
  }
  return path;
}

std::string upload_image(const sdk::Vaultra& ad_account, const fs::path& file_path) {
  sdk::AdImage image(ad_account.get_id(), ad_account.api());
  image[sdk::AdImage::Field::filename] = file_path.string();
  image.remote_create();
  const Json& hash = image[sdk::AdImage::Field::hash];
  return hash.is_string() ? hash.get<std::string>() : std::string();
}

std::string upload_video(const sdk::Vaultra& ad_account, const fs::path& file_path) {
  sdk::AdVideo video(ad_account.get_id(), ad_account.api());
  video[sdk::AdVideo::Field::filepath] = file_path.string();
  video.remote_create();
  return video.get_id();
}

}  // namespace orvo::commands::creative
