// Image and video uploads: the file arrives whole under its base name; answers without the
// expected hash or id are errors.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fake_platform/fake_platform.hpp"
#include "sdk/sdk.hpp"

namespace orvo::sdk {
namespace {

namespace fs = std::filesystem;

class SdkUploads : public ::testing::Test {
 protected:
  fake::FakePlatform platform;
  // Members are initialised in declaration order, so platform already exists when its URL and
  // token are read here.
  Api api{ApiConfig{platform.base_url(), platform.access_token()}};
  fs::path dir;

  void SetUp() override {
    // Seeds the account object act_7 that every upload in these tests posts under and whose edges
    // are read afterwards.
    platform.put_object("act_7", Json::object());
    // The process id keeps parallel test processes apart; within one process TearDown removes the
    // directory before the next test makes it again.
    dir = fs::temp_directory_path() / ("orvo-sdk-uploads-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string write(const std::string& name, const std::string& content) {
    fs::path path = dir / name;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  static std::string binary_content() {
    std::string content;
    // Each byte is i*7919 mod 256; 7919 is odd, so every 256 bytes run through all values, zero
    // included (i=0 gives 0, i=1 gives 7919-30*256=239), and a NUL or byte mangled in transit
    // fails the comparison.
    for (unsigned i = 0; i < 300000; ++i) content += static_cast<char>(i * 7919u % 256);
    return content;
  }
};

TEST_F(SdkUploads, ImageArrivesWholeAndGivesItsHash) {
  const std::string content = binary_content();
  AdImage image("act_7", api);
  // The field holds the local path; only its base name, space and capitals kept, is sent as the
  // part's filename.
  image[AdImage::Field::filename] = write("Banner Ad.JPG", content);
  image.remote_create();

  auto log = platform.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method + " " + log[0].path, "POST /act_7/adimages");
  ASSERT_EQ(log[0].files.size(), 1u);
  EXPECT_EQ(log[0].files[0].field, "filename");
  EXPECT_EQ(log[0].files[0].filename, "Banner Ad.JPG");
  EXPECT_EQ(log[0].files[0].size, content.size());
  // Compared through EXPECT_TRUE so a mismatch reports one line rather than printing two
  // 300000-byte strings.
  EXPECT_TRUE(log[0].files[0].content == content);

  // The hash comes from the response and must equal the one the fake stored on the first adimages
  // entry.
  std::string hash = image[AdImage::Field::hash];
  EXPECT_FALSE(hash.empty());
  EXPECT_EQ(platform.object(platform.edge_ids("act_7", "adimages").at(0))->value("hash", ""),
            hash);
  EXPECT_TRUE(image[AdImage::Field::url].is_string());
}

TEST_F(SdkUploads, VideoArrivesWholeWithItsNameAndGivesItsId) {
  const std::string content = binary_content();
  AdVideo video("act_7", api);
  video[AdVideo::Field::filepath] = write("clip.mp4", content);
  video[AdVideo::Field::name] = "Launch clip";
  video.remote_create();

  auto log = platform.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].path, "/act_7/advideos");
  // The path is not sent as a form parameter; it becomes the file part named source.
  EXPECT_EQ(log[0].params.dump(), R"({"name":"Launch clip"})");
  ASSERT_EQ(log[0].files.size(), 1u);
  EXPECT_EQ(log[0].files[0].field, "source");
  EXPECT_EQ(log[0].files[0].filename, "clip.mp4");
  EXPECT_TRUE(log[0].files[0].content == content);
  EXPECT_EQ(platform.edge_ids("act_7", "advideos"), std::vector<std::string>{video.get_id()});
}

TEST_F(SdkUploads, MissingFileFailsBeforeAnyRequest) {
  AdImage image("act_7", api);
  image[AdImage::Field::filename] = (dir / "gone.png").string();
  EXPECT_THROW(image.remote_create(), std::runtime_error);
  AdVideo video("act_7", api);
  // An existing path that is a directory fails like a missing one.
  video[AdVideo::Field::filepath] = dir.string();  // a directory
  EXPECT_THROW(video.remote_create(), std::runtime_error);
  EXPECT_TRUE(platform.requests().empty());
}

// A pipe or a device has no size to declare and may never end; a pipe nobody writes to must
// not hold the upload waiting either.
TEST_F(SdkUploads, OnlyARegularFileIsUploaded) {
  const std::string fifo = (dir / "pipe.png").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // /dev/zero is a character device that never ends.
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    try {
      api.upload({"act_7", "adimages"}, "filename", path);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "cannot upload '" + path + "': it is not a regular file");
    }
  }
  EXPECT_TRUE(platform.requests().empty());
}

TEST_F(SdkUploads, AnswerWithoutHashOrIdIsARequestError) {
  // Each answer is a 200 body without a usable hash: no entry, an entry without hash, a null hash,
  // an empty hash, no images key.
  const std::string image_answers[] = {
      R"({"images":{}})",
      R"({"images":{"a.png":{"url":"u"}}})",
      R"({"images":{"a.png":{"hash":null}}})",
      R"({"images":{"a.png":{"hash":""}}})",
      R"({"success":true})",
  };
  std::string image_file = write("a.png", "png");
  for (const auto& answer : image_answers) {
    SCOPED_TRACE(answer);
    // Status 200 means the error must come from checking the body, not from the HTTP status.
    platform.fail_next_raw("POST", "/act_7/adimages", 200, answer, "application/json");
    AdImage image("act_7", api);
    image[AdImage::Field::filename] = image_file;
    EXPECT_THROW(image.remote_create(), TessalyRequestError);
  }
  std::string video_file = write("v.mp4", "mp4");
  // The id is absent, null or empty.
  for (const std::string answer : {R"({})", R"({"id":null})", R"({"id":""})"}) {
    SCOPED_TRACE(answer);
    platform.fail_next_raw("POST", "/act_7/advideos", 200, answer, "application/json");
    AdVideo video("act_7", api);
    video[AdVideo::Field::filepath] = video_file;
    EXPECT_THROW(video.remote_create(), TessalyRequestError);
  }
}

}  // namespace
}  // namespace orvo::sdk
