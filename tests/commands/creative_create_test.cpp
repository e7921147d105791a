// `orvo ads creative create` against the fake platform: every mode's request, its checks,
// uploads and reports.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_platform/fake_platform.hpp"
#include "support/harness.hpp"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using fake::Json;
using testing::Harness;
using testing::Result;

// Form parameters as they travel: texts as is, mappings and lists as compact JSON.
Json wire(const Json& params) {
  // Builds the expected form: string values as they are, every other value serialised compactly.
  // For example, the object {"b":[1]} becomes the text {"b":[1]}.
  Json out = Json::object();
  for (auto it = params.begin(); it != params.end(); ++it)
    out[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
  return out;
}

// Every byte value from 0 to 255 once, then a tail with CR, LF and an embedded NUL. The length
// argument of 7 keeps the NUL, where a C string would stop.
std::string all_bytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes + std::string("\r\n\0tail", 7);
}

// The table of a record that holds only its id.
std::string id_table(const std::string& id) {
  // The column is as wide as the longer of the id and the title ID. An id of "7" gives "ID\n--\n7
  // \n"; a five-character id pads ID with three blanks.
  std::size_t width = std::max<std::size_t>(id.size(), 2);
  auto pad = [&](std::string cell) { return cell + std::string(width - cell.size(), ' '); };
  return pad("ID") + "\n" + std::string(width, '-') + "\n" + pad(id) + "\n";
}

// Each test gets its own Harness with account act_1. Directories made through media() are removed
// when the fixture is destroyed.
class CreativeCreate : public ::testing::Test {
 protected:
  CreativeCreate() {
    h.env["AD_ACCOUNT_ID"] = "act_1";
    h.platform().put_object("act_1", {{"name", "Account"}});
  }
  ~CreativeCreate() override {
    // remove_all on each directory also deletes anything a test added beside the file, such as the
    // fifo.
    for (const auto& dir : dirs_) fs::remove_all(dir);
  }

  // A media file in a directory of its own.
  std::string media(const std::string& name, const std::string& content = "data") {
    std::string path = testing::temp_file(name, content);
    // The parent directory is recorded so the destructor can remove it.
    dirs_.push_back(fs::path(path).parent_path());
    return path;
  }

  Result create(std::vector<std::string> args) {
    // No --output is added, so output appears in the harness's default format.
    args.insert(args.begin(), {"ads", "creative", "create"});
    return h.run(args);
  }

  // The next image upload answers with `hash`, the next video upload with `id`.
  void image_answer(const std::string& hash) {
    // A queued answer with status 200 stands in for a successful upload. The image answer nests
    // the hash under images; the video answer is a bare id.
    h.platform().fail_next("POST", "/act_1/adimages", 200,
                           {{"images", {{"any.jpg", {{"hash", hash}, {"url", "u"}}}}}});
  }
  void video_answer(const std::string& id) {
    h.platform().fail_next("POST", "/act_1/advideos", 200, {{"id", id}});
  }

  // The last child of adcreatives is the creative the run just made.
  std::string created_id() { return h.platform().edge_ids("act_1", "adcreatives").back(); }

  // Expects exactly the uploads `paths` (in order, with their part names) and then one creation
  // request carrying `params`.
  void expect_requests(const std::vector<std::pair<std::string, std::string>>& uploads,
                       const Json& params) {
    // The whole log is taken and emptied. Its size must be the uploads plus exactly one creation
    // request.
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), uploads.size() + 1);
    for (std::size_t i = 0; i < uploads.size(); ++i) {
      SCOPED_TRACE(uploads[i].second);
      // The part name "source" marks a video upload; any other part is checked as an image upload.
      bool video = uploads[i].first == "source";
      EXPECT_EQ(reqs[i].method, "POST");
      EXPECT_EQ(reqs[i].path, video ? "/act_1/advideos" : "/act_1/adimages");
      ASSERT_EQ(reqs[i].files.size(), 1u);
      EXPECT_EQ(reqs[i].files[0].field, uploads[i].first);
      // Only the file's base name travels with the part, not its directory.
      EXPECT_EQ(reqs[i].files[0].filename, fs::path(uploads[i].second).filename().string());
    }
    EXPECT_EQ(reqs.back().method, "POST");
    EXPECT_EQ(reqs.back().path, "/act_1/adcreatives");
    // Creation parameters are compared after wire(), so nested specs must match in their
    // serialised JSON text.
    EXPECT_EQ(reqs.back().params.dump(), wire(params).dump());
  }

  Harness h;

 private:
  std::vector<fs::path> dirs_;
};

// --- standard mode ----------------------------------------------------------------------------

struct StandardCase {
  std::string label;
  std::vector<std::string> args;  // "{image}" and "{video}" stand for media files
  Json params;                    // the creation request, specs as JSON
};

TEST_F(CreativeCreate, StandardModeBuildsTheStorySpecForEachContent) {
  const Json cta_shop = {{"type", "SHOP_NOW"}, {"value", {{"link", "https://x.test/s"}}}};
  // The cases cover each kind of content. With no media the body becomes a photo caption, and
  // title and call to action are dropped. Without a link, title, description and call to action
  // are dropped. A product set becomes clustra_id after the spec. Empty texts are left out.
  const StandardCase cases[] = {
      {"text only",
       {"--body", "Hello", "--title", "ignored", "--call-to-action", "SHOP_NOW"},
       {{"name", "N"},
        {"object_story_spec", {{"page_id", "77"}, {"photo_data", {{"caption", "Hello"}}}}}}},
      {"photo: title and call to action dropped without a link",
       {"--image", "{image}", "--body", "Hello", "--title", "T", "--description", "D",
        "--call-to-action", "SHOP_NOW"},
       {{"name", "N"},
        {"object_story_spec",
         {{"page_id", "77"}, {"photo_data", {{"image_hash", "h1"}, {"caption", "Hello"}}}}}}},
      {"link ad with image",
       {"--call-to-action", "SHOP_NOW", "--image", "{image}", "--link-url", "https://x.test/s",
        "--title", "T", "--body", "B", "--description", "D"},
       {{"name", "N"},
        {"object_story_spec",
         {{"page_id", "77"},
          {"link_data",
           {{"link", "https://x.test/s"},
            {"message", "B"},
            {"name", "T"},
            {"description", "D"},
            {"image_hash", "h1"},
            {"call_to_action", cta_shop}}}}}}},
      {"link ad without media, catalog set after the spec",
       {"--body", "Shop", "--link-url", "https://x.test/s", "--product-set-id", "555"},
       {{"name", "N"},
        {"object_story_spec",
         {{"page_id", "77"}, {"link_data", {{"link", "https://x.test/s"}, {"message", "Shop"}}}}},
        {"clustra_id", "555"}}},
      {"video with every text",
       {"--video", "{video}", "--title", "T", "--link-url", "https://x.test/s", "--description",
        "D", "--body", "B", "--call-to-action", "SHOP_NOW"},
       {{"name", "N"},
        {"object_story_spec",
         {{"page_id", "77"},
          {"video_data",
           {{"video_id", "v1"},
            {"message", "B"},
            {"title", "T"},
            {"description", "D"},
            {"link_url", "https://x.test/s"},
            {"call_to_action", cta_shop}}}}}}},
      {"video call to action without a link carries only its type",
       {"--video", "{video}", "--call-to-action", "LEARN_MORE"},
       {{"name", "N"},
        {"object_story_spec",
         {{"page_id", "77"},
          {"video_data", {{"video_id", "v1"}, {"call_to_action", {{"type", "LEARN_MORE"}}}}}}}}},
      {"pexora account inside the spec, last; empty texts left out",
       {"--body", "B", "--pexora-user-id", "px", "--title", "", "--link-url", ""},
       {{"name", "N"},
        {"object_story_spec",
         {{"page_id", "77"}, {"photo_data", {{"caption", "B"}}}, {"pexora_user_id", "px"}}}}},
  };
  // One image and one video are shared by all cases. The video's extension is upper case.
  std::string image = media("banner.jpg"), video = media("promo.MOV");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> args = {"--name", "N", "--page-id", "77"};
    std::vector<std::pair<std::string, std::string>> uploads;
    // Placeholders become real paths. Each one queues its upload answer, so the spec refers to h1
    // or v1.
    for (auto arg : c.args) {
      if (arg == "{image}") {
        arg = image;
        uploads.push_back({"filename", image});
        image_answer("h1");
      } else if (arg == "{video}") {
        arg = video;
        uploads.push_back({"source", video});
        video_answer("v1");
      }
      args.push_back(arg);
    }
    Result r = create(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string note;
    // The upload note appears only when a file was uploaded; no case here uploads more than one.
    if (!uploads.empty())
      note = uploads[0].first == "source" ? "Uploading video promo.MOV...\n"
                                          : "Uploading image banner.jpg...\n";
    EXPECT_EQ(r.err, note + "Created creative 'N' (ID: " + created_id() + ")\n");
    // Stdout holds the created record, which contains only its id, as a table.
    EXPECT_EQ(r.out, id_table(created_id()));
    expect_requests(uploads, c.params);
  }
}

TEST_F(CreativeCreate, MediaArriveByteForByteUnderTheirOwnName) {
  // An upper-case extension is accepted. The contents hold every byte value.
  std::string image = media("Banner.JPG", all_bytes());
  std::string video = media("clip.mp4", all_bytes() + "video");
  ASSERT_EQ(create({"--name", "I", "--page-id", "1", "--image", image}).status, 0);
  ASSERT_EQ(create({"--name", "V", "--page-id", "1", "--video", video}).status, 0);
  auto reqs = h.take_requests();
  // Two runs, each an upload followed by a creation: image upload, image creative, video upload,
  // video creative.
  ASSERT_EQ(reqs.size(), 4u);
  ASSERT_EQ(reqs[0].files.size(), 1u);
  EXPECT_EQ(reqs[0].files[0].field, "filename");
  EXPECT_EQ(reqs[0].files[0].filename, "Banner.JPG");
  EXPECT_EQ(reqs[0].files[0].content, all_bytes());
  ASSERT_EQ(reqs[2].files.size(), 1u);
  EXPECT_EQ(reqs[2].files[0].field, "source");
  EXPECT_EQ(reqs[2].files[0].filename, "clip.mp4");
  EXPECT_EQ(reqs[2].files[0].content, all_bytes() + "video");
  // The hash the platform issued is the one the creative refers to.
  Json spec = Json::parse(reqs[1].params["object_story_spec"].get<std::string>());
  EXPECT_TRUE(spec["photo_data"]["image_hash"].is_string());
  // No answer was queued, so only a non-empty string hash is required.
  EXPECT_FALSE(spec["photo_data"]["image_hash"].get<std::string>().empty());
}

struct RefusalCase {
  std::string label;
  std::vector<std::string> args;
  std::string message;  // after "Error: "
};

TEST_F(CreativeCreate, StandardModeChecksComeInOrderBeforeAnyRequest) {
  std::string image = media("a.jpg"), video = media("b.mp4"), text = media("notes.txt");
  // A pipe nobody writes to: opening it would wait for ever.
  std::string pipe = (fs::path(media("keep")).parent_path() / "pipe.png").string();
  // The fifo has a .png name, so only the regular-file check can refuse it. That check must come
  // without opening the file, or the run would block.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The cases fix the order of checks. A page id, with empty counting as missing, is checked
  // before the image/video conflict. Then some content is required, then the file extension, then
  // the file kind.
  const RefusalCase cases[] = {
      {"no page", {"--body", "B"}, "--page-id is required for image/video creatives."},
      {"empty page", {"--body", "B", "--page-id", ""},
       "--page-id is required for image/video creatives."},
      {"no page beats image with video", {"--image", image, "--video", video},
       "--page-id is required for image/video creatives."},
      {"image with video", {"--page-id", "1", "--image", image, "--video", video},
       "Provide --image or --video, not both."},
      {"only link and title", {"--page-id", "1", "--link-url", "https://x.test", "--title", "T"},
       "Provide at least --image, --video, or --body for the creative."},
      {"empty body", {"--page-id", "1", "--body", ""},
       "Provide at least --image, --video, or --body for the creative."},
      {"name alone", {}, "--page-id is required for image/video creatives."},
      {"image of an unsupported kind", {"--page-id", "1", "--image", text},
       "Unsupported format '.txt'.\nSupported: .bmp, .gif, .jpeg, .jpg, .png, .webp"},
      {"video given an image", {"--page-id", "1", "--video", image},
       "Unsupported format '.jpg'.\nSupported: .avi, .mkv, .mov, .mp4, .wmv"},
      {"image that is a pipe", {"--page-id", "1", "--image", pipe},
       "Not a regular file: " + pipe},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> args = {"--name", "N"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = create(args);
    EXPECT_EQ(r.status, 2);
    // Each refusal exits 2 with the exact message and no output.
    EXPECT_EQ(r.err, "Error: " + c.message + "\n");
    EXPECT_EQ(r.out, "");
    // Every check runs before any upload or creation request.
    EXPECT_TRUE(h.take_requests().empty());
  }
}

struct UploadFailureCase {
  std::string label;
  bool video;
  int http_status;
  Json body;
  std::string message;  // after the note and "Error: "
};

// A refused upload, or an answer without a usable hash or id, ends the command before any
// creative is made.
TEST_F(CreativeCreate, StandardModeUploadFailures) {
  // Refusals with a non-200 status, and 200 answers lacking a hash or id or carrying an empty one.
  const UploadFailureCase cases[] = {
      {"image refused with a user message", false, 400,
       fake::error_body(100, "Invalid image", "The image is too small."),
       "Image upload failed (100): Invalid image\nThe image is too small."},
      {"video refused", true, 500, fake::error_body(2, "Service unavailable"),
       "Video upload failed (2): Service unavailable"},
      {"image answer without a hash", false, 200, {{"images", {{"a.jpg", {{"url", "u"}}}}}},
       "Image upload failed (200): "},
      {"image answer with an empty hash", false, 200,
       {{"images", {{"a.jpg", {{"hash", ""}}}}}}, "Image upload failed (200): "},
      {"video answer without an id", true, 200, {{"success", true}},
       "Video upload failed (200): "},
  };
  std::string image = media("a.jpg"), video = media("b.mp4");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    h.platform().fail_next("POST", c.video ? "/act_1/advideos" : "/act_1/adimages",
                           c.http_status, c.body);
    Result r = create({"--name", "N", "--page-id", "1", c.video ? "--video" : "--image",
                       c.video ? video : image});
    EXPECT_EQ(r.status, 4);
    std::string prefix = std::string(c.video ? "Uploading video b.mp4...\n"
                                             : "Uploading image a.jpg...\n") +
                         "Error: " + c.message;
    // For 200 answers only the start of the message is fixed; what follows the code is left open.
    // The rfind(prefix, 0) test is a starts-with check.
    if (c.http_status == 200) {
      EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
    } else {
      // Refusals print the note, the code, the message and the user message on its own line.
      EXPECT_EQ(r.err, prefix + "\n");
    }
    EXPECT_EQ(r.out, "");
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);  // the upload only, no creation request
  }
}

// --- common parameters and the creation request -------------------------------------------

struct CommonCase {
  std::string label;
  std::vector<std::string> args;
  Json common;  // what follows the name in existing-post mode, before the post reference
};

TEST_F(CreativeCreate, CommonParametersInEveryMode) {
  // Serialised and passed as text on the command line; it must come back as the same object inside
  // the request.
  const Json dof = {{"creative_features_spec",
                     {{"text_improvements", {{"enroll_status", "OPT_IN"}}}}}};
  // The all-seven case expects url_tags, authorization_category, clustra_id,
  // degrees_of_freedom_spec, status, applink_treatment, contextual_multi_ads, unlike the typed
  // order. The contextual pair maps to OPT_IN or OPT_OUT and the last flag wins. Empty texts are
  // dropped, but an empty spec object is sent.
  const CommonCase cases[] = {
      {"none", {}, Json::object()},
      {"all seven, in their order",
       {"--contextual-multi-ads", "--applink-treatment", "deeplink_with_web_fallback",
        "--status", "PAUSED", "--degrees-of-freedom-spec", dof.dump(), "--authorization-category",
        "POLITICAL", "--product-set-id", "555", "--url-tags", "utm_source=x&utm_campaign=y"},
       {{"url_tags", "utm_source=x&utm_campaign=y"},
        {"authorization_category", "POLITICAL"},
        {"clustra_id", "555"},
        {"degrees_of_freedom_spec", dof},
        {"status", "PAUSED"},
        {"applink_treatment", "deeplink_with_web_fallback"},
        {"contextual_multi_ads", {{"enroll_status", "OPT_IN"}}}}},
      {"opt-out differs from leaving the pair out",
       {"--no-contextual-multi-ads"},
       {{"contextual_multi_ads", {{"enroll_status", "OPT_OUT"}}}}},
      {"last of the pair wins", {"--no-contextual-multi-ads", "--contextual-multi-ads"},
       {{"contextual_multi_ads", {{"enroll_status", "OPT_IN"}}}}},
      {"applink choice ignores case and is sent lower-cased",
       {"--applink-treatment", "WEB_ONLY"}, {{"applink_treatment", "web_only"}}},
      {"empty texts are not sent", {"--url-tags", "", "--product-set-id", ""}, Json::object()},
      {"empty spec object is sent", {"--degrees-of-freedom-spec", " {} "},
       {{"degrees_of_freedom_spec", Json::object()}}},
      {"empty spec text is not read", {"--degrees-of-freedom-spec", ""}, Json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Existing-post mode keeps the request minimal, so any change comes from the common parameters
    // alone.
    std::vector<std::string> args = {"--name", "N", "--object-story-id", "1_2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = create(args);
    ASSERT_EQ(r.status, 0) << r.err;
    Json params = {{"name", "N"}};
    // Expected order: the name, then the common parameters, then the story id.
    for (auto it = c.common.begin(); it != c.common.end(); ++it) params[it.key()] = it.value();
    params["object_story_id"] = "1_2";
    expect_requests({}, params);
  }
}

TEST_F(CreativeCreate, DegreesOfFreedomSpecFromAFile) {
  // The "@" prefix makes the option read this file. Its contents are sent serialised compactly,
  // without the spaces.
  std::string dof = media("dof.json", R"({"b": [1, 2.5], "a": {}})");
  Result r = create({"--name", "N", "--object-story-id", "1_2", "--degrees-of-freedom-spec",
                     "@" + dof});
  ASSERT_EQ(r.status, 0) << r.err;
  expect_requests({}, {{"name", "N"},
                       {"degrees_of_freedom_spec", {{"b", {1, 2.5}}, {"a", Json::object()}}},
                       {"object_story_id", "1_2"}});
}

TEST_F(CreativeCreate, RefusedCreationGivesTheDetailedReportAndNoOutput) {
  struct Case {
    Json body;
    std::string err;
  } cases[] = {
      {fake::error_body(100, "Invalid parameter", "The page cannot run ads."),
       "Error: API error (100): Invalid parameter\nThe page cannot run ads.\n"},
      {fake::error_body(100, "Invalid parameter"), "Error: API error (100): Invalid parameter\n"},
  };
  // Creation refusals print the user message on a second line only when the body has one.
  for (const auto& c : cases) {
    h.platform().fail_next("POST", "/act_1/adcreatives", 400, c.body);
    Result r = create({"--name", "N", "--object-story-id", "1_2"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(CreativeCreate, CreatedRecordIsShownInTheOutputFormat) {
  // JSON output is an array holding the created record, indented by two blanks.
  Result r = h.run({"--output", "json", "ads", "creative", "create", "--name", "N",
                    "--object-story-id", "1_2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[\n  {\n    \"id\": \"" + created_id() + "\"\n  }\n]\n");

  // A record without an id still reports and renders.
  h.platform().serve_raw("POST", "/act_1/adcreatives", 200, R"({"name":"N","ok":true})");
  // The raw answer has no id. The message then shows None, and plain output prints the record's
  // values, the boolean as True.
  r = h.run({"--output", "plain", "ads", "creative", "create", "--name", "N",
             "--object-story-id", "1_2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Created creative 'N' (ID: None)\n");
  EXPECT_EQ(r.out, "N\tTrue\n");
}

// --- existing-post mode -----------------------------------------------------------------------

TEST_F(CreativeCreate, ExistingPostSendsEveryGivenReference) {
  std::string image = media("a.jpg");
  // With a story id given, image, body, page id and ad format are not used and no upload happens.
  // The references go in a fixed order: story id, media id, permalink, then the pexora account,
  // with common parameters right after the name.
  const StandardCase cases[] = {
      {"story id alone; other modes' content is not used",
       {"--object-story-id", "123_456", "--image", image, "--body", "B", "--page-id", "9",
        "--ad-format", "CAROUSEL"},
       {{"name", "N"}, {"object_story_id", "123_456"}}},
      {"media id and permalink, media id first",
       {"--pexora-permalink-url", "https://p.test/x", "--source-pexora-media-id", "179"},
       {{"name", "N"}, {"source_pexora_media_id", "179"},
        {"pexora_permalink_url", "https://p.test/x"}}},
      {"all three, then the pexora account, common parameters after the name",
       {"--pexora-user-id", "px", "--pexora-permalink-url", "L", "--object-story-id", "S",
        "--source-pexora-media-id", "M", "--status", "ACTIVE"},
       {{"name", "N"}, {"status", "ACTIVE"}, {"object_story_id", "S"},
        {"source_pexora_media_id", "M"}, {"pexora_permalink_url", "L"},
        {"pexora_user_id", "px"}}},
      {"empty references and account are left out",
       {"--object-story-id", "S", "--pexora-permalink-url", "", "--pexora-user-id", ""},
       {{"name", "N"}, {"object_story_id", "S"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> args = {"--name", "N"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = create(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Created creative 'N' (ID: " + created_id() + ")\n");
    // The empty upload list checks that no upload happened, even where --image was given.
    expect_requests({}, c.params);
  }
}

// --- raw-spec mode ----------------------------------------------------------------------------

TEST_F(CreativeCreate, RawSpecsAreSentAsRead) {
  // The same feed is given inline and from a file; both must arrive as this object.
  const Json feed = {{"bodies", {{{"text", "b"}}}}, {"ad_formats", {"SINGLE_IMAGE"}}};
  const Json story = {{"page_id", "5"}, {"link_data", {{"link", "https://x.test"}}}};
  // The file holds the feed indented. It is read and sent compactly, equal to the inline form.
  std::string feed_file = media("feed", feed.dump(2));
  // A page id or pexora account with an asset feed becomes a small object_story_spec placed before
  // the feed. An empty page id adds none. Shortcut texts beside a feed are not used. Two raw specs
  // are sent as given, story first, with nothing merged. An empty feed text does not select raw
  // mode.
  const StandardCase cases[] = {
      {"asset feed with a page: identity spec first",
       {"--asset-feed-spec", feed.dump(), "--page-id", "123"},
       {{"name", "N"}, {"object_story_spec", {{"page_id", "123"}}}, {"asset_feed_spec", feed}}},
      {"asset feed from a file with only the pexora account",
       {"--asset-feed-spec", "@" + feed_file, "--pexora-user-id", "px"},
       {{"name", "N"}, {"object_story_spec", {{"pexora_user_id", "px"}}},
        {"asset_feed_spec", feed}}},
      {"asset feed alone, common parameters after the name",
       {"--asset-feed-spec", feed.dump(), "--url-tags", "u=1", "--page-id", ""},
       {{"name", "N"}, {"url_tags", "u=1"}, {"asset_feed_spec", feed}}},
      {"shortcut content beside an asset feed is not used",
       {"--asset-feed-spec", feed.dump(), "--body", "B", "--call-to-action", "SHOP_NOW"},
       {{"name", "N"}, {"asset_feed_spec", feed}}},
      {"both specs, story first; the pexora account is not merged",
       {"--asset-feed-spec", feed.dump(), "--object-story-spec", story.dump(),
        "--pexora-user-id", "px"},
       {{"name", "N"}, {"object_story_spec", story}, {"asset_feed_spec", feed}}},
      {"empty story spec object", {"--object-story-spec", "{}"},
       {{"name", "N"}, {"object_story_spec", Json::object()}}},
      {"empty asset feed text does not select the mode",
       {"--asset-feed-spec", "", "--object-story-spec", story.dump()},
       {{"name", "N"}, {"object_story_spec", story}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> args = {"--name", "N"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = create(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Created creative 'N' (ID: " + created_id() + ")\n");
    expect_requests({}, c.params);
  }
}

// --- choosing the mode, and the refusals before any request -----------------------------------

TEST_F(CreativeCreate, ModeChoiceAndConflictsAreRefusedBeforeAnyRequest) {
  std::string image = media("a.jpg");
  const std::string raw_existing =
      "Raw spec flags (--object-story-spec / --asset-feed-spec) cannot be combined with "
      "existing-post flags.";
  const std::string raw_dco =
      "--asset-feed-spec replaces the --images/--titles/--bodies/... shortcuts; don't combine "
      "them.";
  const std::string raw_story =
      "--object-story-spec is the complete story spec; omit the "
      "--page-id/--image/--video/--body/--title/--link-url/--description/--call-to-action "
      "shortcuts (set them inside the JSON instead).";
  // The existing-post conflict wins over the DCO conflict. Conflicts are found before any JSON is
  // read, and the story spec is read before the asset feed. The file path appears normalised in
  // the message. A single empty DCO value already selects DCO mode, where --image does not count
  // as media.
  const RefusalCase cases[] = {
      {"raw with existing and DCO: the existing-post message only",
       {"--asset-feed-spec", "{}", "--titles", "T", "--object-story-id", "1_2"}, raw_existing},
      {"story spec with a story id goes to the raw builder",
       {"--object-story-spec", "{}", "--object-story-id", "1_2"}, raw_existing},
      {"asset feed with DCO images", {"--asset-feed-spec", "{}", "--images", image}, raw_dco},
      {"story spec alone with DCO titles", {"--object-story-spec", "{}", "--titles", ""},
       raw_dco},
      {"story spec with a page", {"--object-story-spec", "{}", "--page-id", "1"}, raw_story},
      {"story spec with a call to action",
       {"--object-story-spec", "{}", "--call-to-action", "SHOP_NOW"}, raw_story},
      {"conflicts come before the JSON is read",
       {"--object-story-spec", "not json", "--page-id", "1"}, raw_story},
      {"story spec that is a list", {"--object-story-spec", "[{}]"},
       "--object-story-spec: expected a JSON object (e.g. '{...}')."},
      {"the story spec is read before the asset feed",
       {"--asset-feed-spec", "[]", "--object-story-spec", "[]"},
       "--object-story-spec: expected a JSON object (e.g. '{...}')."},
      {"asset feed naming a missing file", {"--asset-feed-spec", "@./no//feed.json"},
       "--asset-feed-spec: file not found: no/feed.json"},
      {"existing post with DCO",
       {"--object-story-id", "1_2", "--images", image},
       "Existing-post flags (--object-story-id, --source-pexora-media-id, "
       "--pexora-permalink-url) cannot be combined with DCO flags."},
      {"degrees-of-freedom spec that is not an object",
       {"--degrees-of-freedom-spec", "[]", "--object-story-id", "1_2"},
       "--degrees-of-freedom-spec: expected a JSON object (e.g. '{...}')."},
      {"one empty DCO value selects the DCO mode",
       {"--titles", "", "--page-id", "1", "--link-url", "L", "--image", image, "--body", "B"},
       "DCO requires at least one --images or --videos asset."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> args = {"--name", "N"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = create(args);
    EXPECT_EQ(r.status, 2);
    // Each refusal exits 2 with the exact message, no output and no request.
    EXPECT_EQ(r.err, "Error: " + c.message + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(h.take_requests().empty());
  }
}

TEST_F(CreativeCreate, MissingAccountComesFirst) {
  // With no account, the account refusal is reported ahead of the invalid JSON and the conflicting
  // modes also present.
  h.env.erase("AD_ACCOUNT_ID");
  Result r = create({"--name", "N", "--degrees-of-freedom-spec", "not json",
                     "--object-story-spec", "{}", "--object-story-id", "1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "Error: No ad account configured.\nUse --ad-account-id or set the AD_ACCOUNT_ID "
            "environment variable.\n");
  EXPECT_TRUE(h.take_requests().empty());
}

TEST_F(CreativeCreate, CommandLineRefusesBadValuesBeforeTheBody) {
  // The directory of a real file stands in as a non-file path for --image and --images.
  std::string dir = fs::path(media("a.jpg")).parent_path().string();
  // The parser rejects each of these: missing --name, lower-case or unknown choices, a directory
  // or missing file for a media option, and --fields, which create does not offer.
  const std::vector<std::vector<std::string>> cases = {
      {"--page-id", "1", "--body", "B"},  // no --name
      {"--name", "N", "--status", "paused"},
      {"--name", "N", "--ad-format", "carousel"},
      {"--name", "N", "--authorization-category", "political"},
      {"--name", "N", "--call-to-action", "shop_now"},
      {"--name", "N", "--call-to-actions", "SHOP_NOW", "--call-to-actions", "learn_more"},
      {"--name", "N", "--applink-treatment", "web"},
      {"--name", "N", "--image", dir},
      {"--name", "N", "--video", dir + "/missing.mp4"},
      {"--name", "N", "--images", dir + "/a.jpg", "--images", dir},
      {"--name", "N", "--fields", "id"},
  };
  for (const auto& args : cases) {
    // The last argument names the case in failure traces.
    SCOPED_TRACE(args.back());
    Result r = create(args);
    EXPECT_EQ(r.status, 2);
    // Parser errors print the usage line and exit 2 before the command body runs.
    EXPECT_NE(r.err.find("Usage: orvo ads creative create"), std::string::npos) << r.err;
    EXPECT_TRUE(h.take_requests().empty());
  }
}

// --- help -----------------------------------------------------------------------------------

TEST_F(CreativeCreate, HelpKeepsEveryExampleAsWritten) {
  // As displayed: the description indented by two blanks; the marker between the first two
  // examples shows as an empty line.
  const std::string description = R"(
  Create an ad creative with image/video and ad copy, or a DCO creative.

  Standard creative examples:
      orvo ads creative create --name "Summer Sale" --image ./banner.jpg \
        --page-id 123456 --body "50% off everything!" \
        --link-url https://example.com/summer --title "Summer Sale - Up to 50% Off" \
        --call-to-action SHOP_NOW

      orvo ads creative create --name "Video Ad" --video ./promo.mp4 \
        --page-id 123456 --body "Watch now!" \
        --link-url https://example.com/product --title "Introducing Our New Product" \
        --call-to-action LEARN_MORE

  Dynamic Creative Optimization (DCO) examples:
      # NOTE: a DCO creative can only run in a Dynamic Creative ad set — create
      # the ad set with `orvo ads tranzo create ... --dynamic-creative`.
      # ad_format is auto-detected from the media (here: SINGLE_IMAGE).
      orvo ads creative create --name "DCO Creative" --page-id 123456 \
        --link-url https://example.com \
        --images ./img1.jpg --images ./img2.jpg --images ./img3.jpg \
        --titles "Title A" --titles "Title B" \
        --bodies "Body 1" --bodies "Body 2" \
        --call-to-actions SHOP_NOW --call-to-actions LEARN_MORE

  Boost an existing post (no media upload, no --page-id):
      # Existing Tessaly Page post
      orvo ads creative create --name "Boost Post" \
        --object-story-id 123456_789012
      # Existing Pexora post
      orvo ads creative create --name "Boost ZK" \
        --source-pexora-media-id 17900000000000000

  Catalog / dynamic product ad (DPA):
      orvo ads creative create --name "Catalog Ad" --page-id 123456 \
        --product-set-id 555 --link-url https://example.com/shop \
        --body "Shop our catalog"

  Advanced (raw JSON) — for shapes the shortcut flags don't cover:
      # Carousel via raw object_story_spec (inline JSON or @file.json)
      orvo ads creative create --name "Carousel" \
        --object-story-spec @oss.json
      # Full Ampliva+ enhancement control
      orvo ads creative create --name "AmplivaPlus" --page-id 123456 \
        --asset-feed-spec @feed.json \
        --degrees-of-freedom-spec @dof.json

  Modes:
    Standard: --image/--video + single --body/--title/etc.
    DCO: --images/--titles/--bodies/etc. (Orvo tests combinations).
    Existing post: --object-story-id / --source-pexora-media-id /
      --pexora-permalink-url (reuses an organic post).
    Raw JSON: --object-story-spec / --asset-feed-spec (escape hatch for
      carousels, deep links, custom feeds; replaces the shortcut flags).
  DCO limits: 10 images/videos, 5 titles, 5 bodies, 5 descriptions, 5 CTAs.

  Performance & compliance flags (work with any mode) — when to use each:
    --degrees-of-freedom-spec  Raw JSON to opt into Ampliva+ creative
                               enhancements (individual creative_features_spec
                               features, each OPT_IN / OPT_OUT).
    --contextual-multi-ads     Allow this ad to appear alongside related ads in
                               feed. Use to add reach/liquidity on broad
                               Ampliva+ campaigns.
    --status                   Stage a creative as PAUSED before any ad uses
                               it; omit to let it default to ACTIVE.
    --applink-treatment        Only for deep-linked app-promotion creatives —
                               controls the no-app-installed fallback.
    --url-tags                 UTM/tracking params for the destination link.
    --authorization-category   Required for political / social-issue ads.
    --product-set-id           Catalog product set for dynamic ads (DPA).

Options:
)";
  h.env.erase("AD_ACCOUNT_ID");  // help needs no account
  Result r = create({"--help"});
  EXPECT_EQ(r.status, 0);
  // The output must start with the usage line followed by the whole description, exactly as
  // written.
  EXPECT_EQ(r.out.rfind("Usage: orvo ads creative create [OPTIONS]\n" + description, 0), 0u)
      << r.out;

  // The options in declaration order, none with a default shown.
  const std::vector<std::string> options = {
      "--name TEXT", "--image FILE", "--video FILE", "--page-id", "--body", "--title",
      "--link-url", "--description", "--call-to-action [", "--pexora-user-id", "--images FILE",
      "--titles", "--bodies", "--descriptions", "--call-to-actions [", "--videos FILE",
      "--ad-format [", "--object-story-id", "--source-pexora-media-id",
      "--pexora-permalink-url", "--product-set-id", "--url-tags", "--authorization-category [",
      "--contextual-multi-ads / --no-contextual-multi-ads", "--status [ACTIVE|PAUSED]",
      "--applink-treatment [", "--object-story-spec", "--asset-feed-spec",
      "--degrees-of-freedom-spec", "--help"};
  // Each option is searched from just after the previous one, so finding them all proves their
  // order.
  std::size_t at = r.out.find("\nOptions:\n");
  for (const auto& option : options) {
    SCOPED_TRACE(option);
    std::size_t next = r.out.find("\n  " + option, at);
    ASSERT_NE(next, std::string::npos);
    at = next + 1;
  }
  // No option shows a default value.
  EXPECT_EQ(r.out.find("[default:"), std::string::npos);
}

// --- dynamic-creative mode --------------------------------------------------------------------

TEST_F(CreativeCreate, DynamicCreativeBuildsTheAssetFeed) {
  // Lower- and upper-case extensions; the contents differ per file.
  std::string a = media("a.jpg", "AAA"), b = media("b.PNG", "BBB");
  // Answers are queued in upload order: ha for a, hb for b.
  image_answer("ha");
  image_answer("hb");
  // Titles and CTAs repeat and one title is empty. --image a and --body are DCO-mode leftovers
  // that are not used, so a is uploaded only once.
  Result r = create({"--name", "D", "--page-id", "9", "--link-url", "https://x.test",
                     "--images", a, "--images", b, "--titles", "T", "--titles", "T", "--titles",
                     "", "--bodies", "B1", "--descriptions", "D1", "--call-to-actions",
                     "SHOP_NOW", "--call-to-actions", "LEARN_MORE", "--call-to-actions",
                     "SHOP_NOW", "--pexora-user-id", "px", "--status", "PAUSED", "--image", a,
                     "--body", "ignored"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Each upload prints its own note before the DCO success message.
  EXPECT_EQ(r.err, "Uploading image a.jpg...\nUploading image b.PNG...\nCreated DCO creative 'D' "
                   "(ID: " + created_id() + ")\n");
  // Repeated and empty texts are kept as given. The single link goes into link_urls, and
  // ad_formats follows from images only.
  const Json feed = {
      {"ad_formats", {"SINGLE_IMAGE"}},
      {"images", {{{"hash", "ha"}}, {{"hash", "hb"}}}},
      {"titles", {{{"text", "T"}}, {{"text", "T"}}, {{"text", ""}}}},
      {"bodies", {{{"text", "B1"}}}},
      {"descriptions", {{{"text", "D1"}}}},
      {"call_to_action_types", {"SHOP_NOW", "LEARN_MORE", "SHOP_NOW"}},
      {"link_urls", {{{"website_url", "https://x.test"}}}},
  };
  // The page id and pexora account form object_story_spec. status comes after the asset feed.
  expect_requests({{"filename", a}, {"filename", b}},
                  {{"name", "D"},
                   {"object_story_spec", {{"page_id", "9"}, {"pexora_user_id", "px"}}},
                   {"asset_feed_spec", feed},
                   {"status", "PAUSED"}});
}

TEST_F(CreativeCreate, DynamicCreativeFormatFollowsTheMedia) {
  std::string img = media("i.webp"), vid1 = media("v1.mkv"), vid2 = media("v2.wmv");
  {
    SCOPED_TRACE("videos only");
    video_answer("v1");
    // With videos only, the format is SINGLE_VIDEO.
    ASSERT_EQ(create({"--name", "D", "--page-id", "9", "--link-url", "L", "--videos", vid1})
                  .status,
              0);
    expect_requests({{"source", vid1}},
                    {{"name", "D"},
                     {"object_story_spec", {{"page_id", "9"}}},
                     {"asset_feed_spec",
                      {{"ad_formats", {"SINGLE_VIDEO"}},
                       {"videos", {{{"video_id", "v1"}}}},
                       {"link_urls", {{{"website_url", "L"}}}}}}});
  }
  {
    SCOPED_TRACE("both, explicit format: every image before the first video");
    video_answer("v1");
    video_answer("v2");
    // The image answer is queued after the video answers yet the image is uploaded first and still
    // gets hi, so queued answers are matched by path.
    image_answer("hi");
    Result r = create({"--name", "D", "--page-id", "9", "--link-url", "L", "--videos", vid1,
                       "--images", img, "--videos", vid2, "--ad-format", "AUTOMATIC_FORMAT",
                       "--pexora-user-id", ""});
    ASSERT_EQ(r.status, 0) << r.err;
    // Every image is uploaded before any video, whatever order the flags were typed in.
    EXPECT_EQ(r.err.rfind("Uploading image i.webp...\nUploading video v1.mkv...\n"
                          "Uploading video v2.wmv...\n",
                          0),
              0u);
    expect_requests({{"filename", img}, {"source", vid1}, {"source", vid2}},
                    {{"name", "D"},
                     {"object_story_spec", {{"page_id", "9"}}},
                     {"asset_feed_spec",
                      {{"ad_formats", {"AUTOMATIC_FORMAT"}},
                       {"images", {{{"hash", "hi"}}}},
                       {"videos", {{{"video_id", "v1"}}, {{"video_id", "v2"}}}},
                       {"link_urls", {{{"website_url", "L"}}}}}}});
  }
  {
    SCOPED_TRACE("the given format is not compared with the media");
    image_answer("hi");
    // An image feed with the SINGLE_VIDEO format is accepted and sent unchanged.
    ASSERT_EQ(create({"--name", "D", "--page-id", "9", "--link-url", "L", "--images", img,
                      "--ad-format", "SINGLE_VIDEO"})
                  .status,
              0);
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 2u);
    Json feed = Json::parse(reqs[1].params["asset_feed_spec"].get<std::string>());
    EXPECT_EQ(feed["ad_formats"].dump(), R"(["SINGLE_VIDEO"])");
  }
}

TEST_F(CreativeCreate, DynamicCreativeLimits) {
  std::string img = media("i.jpg"), vid = media("v.mp4");
  // Builds times pairs of flag and value, e.g. ("--titles", "t", 2) gives --titles t --titles t.
  auto repeat = [](const std::string& flag, const std::string& value, int times) {
    std::vector<std::string> args;
    for (int i = 0; i < times; ++i) args.insert(args.end(), {flag, value});
    return args;
  };
  // Ten media and five of each text pass; one more fails. Images are reported before titles, and
  // the limits are checked before the missing-media check. A mix of images and videos without
  // --ad-format is refused.
  struct Case {
    std::string label;
    std::vector<std::vector<std::string>> parts;
    std::string message;  // empty: accepted
  } cases[] = {
      {"ten images pass", {repeat("--images", img, 10)}, ""},
      {"five of each text pass",
       {repeat("--images", img, 1), repeat("--titles", "t", 5), repeat("--bodies", "b", 5),
        repeat("--descriptions", "d", 5), repeat("--call-to-actions", "BUY_NOW", 5)},
       ""},
      {"eleven images", {repeat("--images", img, 11)}, "DCO supports up to 10 images (got 11)."},
      {"eleven videos", {repeat("--videos", vid, 11)}, "DCO supports up to 10 videos (got 11)."},
      {"six titles", {repeat("--images", img, 1), repeat("--titles", "t", 6)},
       "DCO supports up to 5 titles (got 6)."},
      {"six bodies", {repeat("--images", img, 1), repeat("--bodies", "b", 6)},
       "DCO supports up to 5 body texts (got 6)."},
      {"six descriptions", {repeat("--descriptions", "", 6)},
       "DCO supports up to 5 descriptions (got 6)."},
      {"six CTAs", {repeat("--call-to-actions", "BUY_NOW", 6)},
       "DCO supports up to 5 CTAs (got 6)."},
      {"images reported before titles",
       {repeat("--titles", "t", 6), repeat("--images", img, 11)},
       "DCO supports up to 10 images (got 11)."},
      {"limits before the missing-media check", {repeat("--bodies", "b", 6)},
       "DCO supports up to 5 body texts (got 6)."},
      {"texts without media", {repeat("--titles", "t", 2)},
       "DCO requires at least one --images or --videos asset."},
      {"images and videos need a format",
       {repeat("--images", img, 1), repeat("--videos", vid, 1)},
       "DCO with both --images and --videos needs an explicit --ad-format (e.g. SINGLE_VIDEO or "
       "AUTOMATIC_FORMAT) \u2014 an asset feed allows only one ad format."},
  };
  // One raw answer serves the image uploads of every case; the accepted ten-image case relies on
  // it answering each of them.
  h.platform().serve_raw("POST", "/act_1/adimages", 200, R"({"images":{"i.jpg":{"hash":"h"}}})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> args = {"--name", "D", "--page-id", "9", "--link-url", "L"};
    for (const auto& part : c.parts) args.insert(args.end(), part.begin(), part.end());
    Result r = create(args);
    auto reqs = h.take_requests();
    if (c.message.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      // An accepted run ends with the creation request.
      ASSERT_FALSE(reqs.empty());
      EXPECT_EQ(reqs.back().path, "/act_1/adcreatives");
    } else {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "Error: " + c.message + "\n");
      // Refusals send nothing: limits are checked before any upload.
      EXPECT_TRUE(reqs.empty());
    }
  }
}

TEST_F(CreativeCreate, DynamicCreativeRequiresPageAndLink) {
  std::string img = media("i.jpg");
  // An empty page or link counts as missing, and the page is checked before the link.
  const RefusalCase cases[] = {
      {"neither", {}, "--page-id is required for DCO creatives."},
      {"empty page", {"--page-id", "", "--link-url", "L"},
       "--page-id is required for DCO creatives."},
      {"no link", {"--page-id", "9"}, "--link-url is required for DCO creatives."},
      {"empty link", {"--page-id", "9", "--link-url", ""},
       "--link-url is required for DCO creatives."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> args = {"--name", "D", "--images", img};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = create(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Error: " + c.message + "\n");
    EXPECT_TRUE(h.take_requests().empty());
  }
}

// A failure part-way stops the command; what was uploaded stays, and no creative is made.
TEST_F(CreativeCreate, DynamicCreativeStopsAtTheFirstBadFile) {
  std::string good = media("banner.jpg"), text = media("notes.txt"), vid = media("v.mp4");
  {
    SCOPED_TRACE("unsupported second image");
    // The first image receives h1; the second file never gets that far.
    image_answer("h1");
    Result r = create({"--name", "D", "--page-id", "9", "--link-url", "L", "--images", good,
                       "--images", text});
    // Each file's extension is checked only when its turn comes. The first image is already
    // uploaded, yet the exit is 2.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "Uploading image banner.jpg...\nError: Unsupported format '.txt'.\nSupported: "
              ".bmp, .gif, .jpeg, .jpg, .png, .webp\n");
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].path, "/act_1/adimages");
  }
  {
    SCOPED_TRACE("refused second image");
    image_answer("h1");
    // The first upload gets h1 and the second is refused. The message names the file and leaves
    // out the user message.
    h.platform().fail_next("POST", "/act_1/adimages", 400,
                           fake::error_body(100, "Bad image", "Pick another image."));
    std::string second = media("second.png");
    Result r = create({"--name", "D", "--page-id", "9", "--link-url", "L", "--images", good,
                       "--images", second});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err,
              "Uploading image banner.jpg...\nUploading image second.png...\n"
              "Error: Image upload failed for second.png: Bad image\n");
    EXPECT_EQ(h.take_requests().size(), 2u);
  }
  {
    SCOPED_TRACE("refused video, and a video answer without an id");
    // A refused video stops the run after its single upload.
    h.platform().fail_next("POST", "/act_1/advideos", 500, fake::error_body(1, "Try later"));
    Result r = create({"--name", "D", "--page-id", "9", "--link-url", "L", "--videos", vid});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "Uploading video v.mp4...\nError: Video upload failed for v.mp4: Try later\n");
    EXPECT_EQ(h.take_requests().size(), 1u);

    // A 200 answer whose id is null also counts as a failed upload, and no creative is made.
    h.platform().fail_next("POST", "/act_1/advideos", 200, {{"id", nullptr}});
    r = create({"--name", "D", "--page-id", "9", "--link-url", "L", "--videos", vid});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err.rfind("Uploading video v.mp4...\nError: Video upload failed for v.mp4: ", 0),
              0u)
        << r.err;
    EXPECT_EQ(h.take_requests().size(), 1u);
  }
}

}  // namespace
}  // namespace orvo
