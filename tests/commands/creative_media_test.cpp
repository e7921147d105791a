// Media-path validation and the JSON option reader of the creative module, called directly.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "commands/creative.hpp"
#include "commands/shared/json_option.hpp"
#include "support/harness.hpp"

namespace orvo::commands::creative {
namespace {

namespace fs = std::filesystem;

// Runs `body` with a fresh context; returns the exit status (0 when it returned) and stderr.
template <class F>
std::pair<int, std::string> run_with_context(F&& body) {
  // status_of turns a program exit inside body into its status and yields 0 when body returns; any
  // stdout output fails the calling test.
  testing::Streams s;
  int status = testing::status_of([&] { body(s.ctx); });
  EXPECT_EQ(s.out.str(), "");
  return {status, s.err.str()};
}

struct MediaCase {
  std::string file_name;
  bool video;
  std::string error;  // empty: accepted
};

// Suffix matching ignores case and uses only the last suffix ("archive.tar.gz" gives ".gz"). A
// bare ".png", "photo." and "banner" all report an empty suffix, and the caller's list decides, so
// ".mp4" fails against the image list.
TEST(ValidateMediaPath, AcceptsAllowedSuffixesInAnyCaseAndNamesTheOthers) {
  const std::string images = ".bmp, .gif, .jpeg, .jpg, .png, .webp";
  const std::string videos = ".avi, .mkv, .mov, .mp4, .wmv";
  const MediaCase cases[] = {
      {"banner.JPG", false, ""},
      {"photo.jpeg", false, ""},
      {"promo.Mp4", true, ""},
      {"photo.tiff", false, "Unsupported format '.tiff'.\nSupported: " + images},
      {"clip.webm", true, "Unsupported format '.webm'.\nSupported: " + videos},
      {"banner", false, "Unsupported format ''.\nSupported: " + images},
      {".png", false, "Unsupported format ''.\nSupported: " + images},
      {"photo.", false, "Unsupported format ''.\nSupported: " + images},
      {"clip.", true, "Unsupported format ''.\nSupported: " + videos},
      {"archive.tar.gz", false, "Unsupported format '.gz'.\nSupported: " + images},
      {"movie.mp4", false, "Unsupported format '.mp4'.\nSupported: " + images},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file_name);
    // temp_file puts each file in a directory of its own, which is removed at the end of the
    // iteration.
    std::string path = testing::temp_file(c.file_name, "x");
    fs::path returned;
    auto [status, err] = run_with_context([&](Context& ctx) {
      returned = validate_media_path(
          ctx, path, c.video ? SUPPORTED_VIDEO_EXTENSIONS : SUPPORTED_IMAGE_EXTENSIONS);
    });
    if (c.error.empty()) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(err, "");
      EXPECT_EQ(returned.string(), path);  // the path itself is never changed
      EXPECT_EQ(returned.filename().string(), c.file_name);
    } else {
      // Refusals exit with status 2, and the message lists the whole supported set, ending with a
      // newline.
      EXPECT_EQ(status, 2);
      EXPECT_EQ(err, "Error: " + c.error + "\n");
    }
    fs::remove_all(fs::path(path).parent_path());
  }
}

TEST(ValidateMediaPath, MissingFileIsNamedExactlyAsPassed) {
  std::string dir = fs::path(testing::temp_file("keep", "")).parent_path().string();
  // The path mixes a double separator and "..", and the message must show it unchanged rather than
  // normalised.
  std::string path = dir + "//gone/../banner.jpg";
  auto [status, err] = run_with_context(
      [&](Context& ctx) { validate_media_path(ctx, path, SUPPORTED_IMAGE_EXTENSIONS); });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err, "Error: File not found: " + path + "\n");
  fs::remove_all(dir);
}

// Only a regular file is a medium: a pipe (nobody writing to it) or a directory is refused as a
// missing file is, without being opened.
TEST(ValidateMediaPath, RefusesWhatIsNotARegularFile) {
  const fs::path dir = fs::path(testing::temp_file("keep", "")).parent_path();
  const std::string pipe = (dir / "pipe.png").string(), folder = (dir / "folder.jpg").string();
  // mkfifo fails if the name exists; ASSERT stops the test there instead of testing a wrong file
  // type.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directory(folder);
  for (const auto& path : {pipe, folder}) {
    SCOPED_TRACE(path);
    auto [status, err] = run_with_context(
        [&](Context& ctx) { validate_media_path(ctx, path, SUPPORTED_IMAGE_EXTENSIONS); });
    EXPECT_EQ(status, 2);
    // A FIFO and a directory get the same message, and the call returns without blocking, which it
    // would if it opened a FIFO with no writer.
    EXPECT_EQ(err, "Error: Not a regular file: " + path + "\n");
  }
  fs::remove_all(dir);
}

struct JsonCase {
  std::string label;
  std::string value;
  std::string result;  // the parsed object as compact JSON; empty when refused
  std::string error;   // the message after "Error: ", or a prefix of it ending in "("
};

// The fixture's files cover these cases: list.json holds a list, empty.json has zero bytes,
// spec.txt holds an object with "z" before "a", and specs is a directory.
class LoadJsonArg : public ::testing::Test {
 protected:
  // A scratch directory as the working directory, so "@relative" paths resolve inside it.
  void SetUp() override {
    old_cwd_ = fs::current_path();
    dir_ = fs::path(testing::temp_file("list.json", "[1, 2]")).parent_path();
    // The unnamed stream creates the zero-byte file and closes it at the end of this statement.
    std::ofstream(dir_ / "empty.json");
    std::ofstream(dir_ / "spec.txt") << "{\"z\": 1, \"a\": {\"k\": [true, null]}}";
    fs::create_directory(dir_ / "specs");
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The working directory is restored before the scratch directory is removed, so the process is
    // never left in a deleted directory.
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }
  fs::path old_cwd_, dir_;
};

// Members keep document order ("z" before "a" in the dump), a file needs no .json suffix, and
// anything but an object, even from a file, gets the "expected a JSON object" message.
TEST_F(LoadJsonArg, InlineAndFileValues) {
  const std::string object = "--object-story-spec: expected a JSON object (e.g. '{...}').";
  const std::string invalid = "--object-story-spec: invalid JSON (";
  const JsonCase cases[] = {
      {"empty object", "{}", "{}", ""},
      {"blanks and line breaks around", " \n {\"b\": 1, \"a\": 2}\n ", R"({"b":1,"a":2})", ""},
      {"file, any name, members in document order", "@spec.txt",
       R"({"z":1,"a":{"k":[true,null]}})", ""},
      {"list", "[1]", "", object},
      {"string", "\"x\"", "", object},
      {"number", "3", "", object},
      {"true", "true", "", object},
      {"null", "null", "", object},
      {"file holding a list", "@list.json", "", object},
      {"empty file", "@empty.json", "", invalid},
      {"blanks only", "   ", "", invalid},
      {"blank before @", " @spec.txt", "", invalid},
      {"object followed by text", "{} x", "", invalid},
      {"runaway nesting", std::string(100000, '[') + std::string(100000, ']'), "",
       "--object-story-spec: invalid JSON (nesting deeper than 512 levels)."},
      {"number beyond a double", R"({"a":1e999})", "",
       "--object-story-spec: invalid JSON (number overflow parsing '1e999')."},
      {"missing file, normalised", "@./specs//story.json", "",
       "--object-story-spec: file not found: specs/story.json"},
      {"missing file, trailing separator", "@specs/none/", "",
       "--object-story-spec: file not found: specs/none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Json result;
    auto [status, err] = run_with_context(
        [&](Context& ctx) { result = shared::load_json_arg(ctx, c.value, {.flag = "--object-story-spec"}); });
    if (c.error.empty()) {
      EXPECT_EQ(status, 0) << err;
      EXPECT_EQ(result.dump(), c.result);
    } else {
      EXPECT_EQ(status, 2);
      if (c.error.back() == '(') {
        EXPECT_EQ(err.rfind("Error: " + c.error, 0), 0u) << err;
        EXPECT_NE(err.find("line 1"), std::string::npos) << err;
        EXPECT_EQ(err.substr(err.size() - 3), ").\n") << err;
      } else {
        EXPECT_EQ(err, "Error: " + c.error + "\n");
      }
    }
  }
}

TEST_F(LoadJsonArg, MessagesNameTheFlagTheCallerPassed) {
  auto [status, err] =
      run_with_context([&](Context& ctx) { shared::load_json_arg(ctx, "[]", {.flag = "--asset-feed-spec"}); });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err, "Error: --asset-feed-spec: expected a JSON object (e.g. '{...}').\n");
}

// A path that exists but cannot be read is reported, not mistaken for empty or invalid JSON.
TEST_F(LoadJsonArg, UnreadablePathIsReportedWithItsReason) {
  {
    // A directory reached through "@" gives a read error with the system reason, not an
    // empty-input or parse error, and its path is normalised to "specs".
    auto [status, err] = run_with_context(
        [&](Context& ctx) { shared::load_json_arg(ctx, "@./specs/", {.flag = "--degrees-of-freedom-spec"}); });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "Error: --degrees-of-freedom-spec: cannot read file: specs (Is a directory)\n");
  }
  {
    auto [status, err] =
        run_with_context([&](Context& ctx) { shared::load_json_arg(ctx, "@", {.flag = "--asset-feed-spec"}); });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "Error: --asset-feed-spec: cannot read file: . (Is a directory)\n");
  }
  if (::geteuid() != 0) {  // root reads whatever the mode bits say
    ::chmod("spec.txt", 0);
    auto [status, err] = run_with_context(
        [&](Context& ctx) { shared::load_json_arg(ctx, "@spec.txt", {.flag = "--object-story-spec"}); });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err,
              "Error: --object-story-spec: cannot read file: spec.txt (Permission denied)\n");
  }
}

}  // namespace
}  // namespace orvo::commands::creative
