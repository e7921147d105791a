// creative update: its checks, the uploads, the story-spec rebuild and the update request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/harness.hpp"

namespace orvo {
namespace {

using fake::Json;
using fake::LoggedRequest;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::Harness;
using testing::Result;

// The field list every read of creative 55 must request, both the read before the change and the
// read-back.
const std::string CREATIVE_FIELDS =
    "name,id,effective_object_story_id,status,thumbnail_url,image_hash,object_story_spec,"
    "asset_feed_spec,title,body";
// Status-2 message printed when no option carries a value; empty strings count as absent.
const std::string NO_FIELDS =
    "Error: No fields to update. Provide at least one of:\n"
    "  --name, --body, --title, --link-url, --description,\n"
    "  --call-to-action, --image, --video, --pexora-user-id, --status\n";

struct CreativeUpdate : ::testing::Test {
  Harness h;
  // Both media files are created when the fixture is built, each in its own temporary directory,
  // which TearDown removes.
  std::string image = testing::temp_file("new.png", "PNG-BYTES");
  std::string video = testing::temp_file("clip.mp4", "MP4-BYTES");

  void SetUp() override {
    h.env["AD_ACCOUNT_ID"] = "act_1";
    h.platform().put_object("act_1", {{"name", "Main"}});
    serve_uploads();
  }
  void TearDown() override {
    std::filesystem::remove_all(std::filesystem::path(image).parent_path());
    std::filesystem::remove_all(std::filesystem::path(video).parent_path());
  }

  void serve_uploads() {
    // Canned upload answers: the image hash "HASH1" is keyed by the file name, and the video id is
    // "777"; the expected story specs below use these values.
    h.platform().serve_raw("POST", "/act_1/adimages", 200,
                           R"({"images":{"new.png":{"hash":"HASH1","url":"https://i.example/1"}}})");
    h.platform().serve_raw("POST", "/act_1/advideos", 200, R"({"id":"777"})");
  }

  // Creative 55 with the given story spec (none: a creative made from an existing post).
  void put_creative(const std::optional<std::string>& spec) {
    Json fields = {{"name", "Old"}, {"status", "ACTIVE"}};
    if (spec) fields["object_story_spec"] = Json::parse(*spec);
    h.platform().put_object("55", fields);
  }

  // `orvo [--output F] ads creative update 55 <args...>`; {image} and {video} name the files.
  Result run(std::vector<std::string> args, const std::string& format = "") {
    for (auto& a : args) {
      if (a == "{image}") a = image;
      if (a == "{video}") a = video;
    }
    args.insert(args.begin(), {"ads", "creative", "update", "55"});
    if (!format.empty()) args.insert(args.begin(), {"--output", format});
    return h.run(args);
  }

  std::vector<std::string> routes() {
    std::vector<std::string> out;
    for (const auto& r : h.take_requests()) out.push_back(r.method + " " + r.path);
    return out;
  }
};

// Returns the first request with that method and path, or nullptr; the pointer refers into reqs
// and is valid only while reqs lives.
const LoggedRequest* find(const std::vector<LoggedRequest>& reqs, const std::string& method,
                          const std::string& path) {
  for (const auto& r : reqs) {
    if (r.method == method && r.path == path) return &r;
  }
  return nullptr;
}

// --- the rebuilt story spec ---------------------------------------------------------------

struct SpecCase {
  const char* what;
  std::optional<std::string> current;  // the creative's object_story_spec, if any
  std::vector<std::string> args;
  const char* sent;  // the object_story_spec sent, exactly
};

// The sent spec is compared as dumped text, so member order counts. The cases show --video winning
// over --link-url, --link-url turning a video creative into a link one, an existing link_data
// keeping the link branch, and anything else falling back to photo_data with page_id "" when there
// was no spec.
TEST_F(CreativeUpdate, RebuildsTheStorySpecFromTheCurrentOne) {
  const std::vector<SpecCase> cases = {
      // link branch
      {"title replaces the name; the rest is carried; unknown members are dropped",
       R"({"page_id":"P1","pexora_user_id":"IG1","link_data":{"link":"https://a.example",
           "message":"M","name":"N","child_attachments":[{"link":"x"}],
           "call_to_action":{"type":"SHOP_NOW","value":{"link":"https://a.example"}}}})",
       {"--title", "T"},
       R"({"page_id":"P1","pexora_user_id":"IG1","link_data":{"link":"https://a.example",
           "message":"M","name":"T",
           "call_to_action":{"type":"SHOP_NOW","value":{"link":"https://a.example"}}}})"},
      {"empty body and description are sent; a new button takes the new link",
       R"({"page_id":"P1","link_data":{"link":"L","message":"M","description":"D",
           "image_hash":"OLD","call_to_action":{"type":"SHOP_NOW"}}})",
       {"--body", "", "--description", "", "--link-url", "https://new.example",
        "--call-to-action", "LEARN_MORE"},
       R"({"page_id":"P1","link_data":{"link":"https://new.example","message":"",
           "description":"","image_hash":"OLD",
           "call_to_action":{"type":"LEARN_MORE","value":{"link":"https://new.example"}}}})"},
      {"a button without any link still carries an empty link",
       R"({"page_id":"P1","link_data":{"message":"M"}})",
       {"--call-to-action", "LEARN_MORE"},
       R"({"page_id":"P1","link_data":{"link":"","message":"M",
           "call_to_action":{"type":"LEARN_MORE","value":{"link":""}}}})"},
      {"a new image replaces the hash",
       R"({"page_id":"P1","link_data":{"link":"L","image_hash":"OLD"}})",
       {"--image", "{image}"},
       R"({"page_id":"P1","link_data":{"link":"L","image_hash":"HASH1"}})"},
      {"a link url turns a video creative into a link creative",
       R"({"page_id":"P1","pexora_user_id":"IG1",
           "video_data":{"video_id":"V1","message":"M","title":"T"}})",
       {"--link-url", "https://u.example"},
       R"({"page_id":"P1","pexora_user_id":"IG1","link_data":{"link":"https://u.example"}})"},
      {"a link member that is not a mapping counts as empty",
       R"({"page_id":"P1","link_data":null})",
       {"--title", "T"},
       R"({"page_id":"P1","link_data":{"link":"","name":"T"}})"},
      // current video
      {"video: empty body clears the message, title replaces, the rest is carried",
       R"({"page_id":"P1","video_data":{"video_id":"V1","message":"M","title":"OldT",
           "description":"D","link_url":"L","image_hash":"IMG",
           "call_to_action":{"type":"WATCH_MORE","value":{"link":"L"}},"extra":1}})",
       {"--body", "", "--title", "T"},
       R"({"page_id":"P1","video_data":{"video_id":"V1","message":"","title":"T",
           "description":"D","link_url":"L","image_hash":"IMG",
           "call_to_action":{"type":"WATCH_MORE","value":{"link":"L"}}}})"},
      {"video: a new button without a current link has no value",
       R"({"page_id":"P1","video_data":{"video_id":"V1","call_to_action":{"type":"WATCH_MORE"}}})",
       {"--call-to-action", "LEARN_MORE"},
       R"({"page_id":"P1","video_data":{"video_id":"V1","call_to_action":{"type":"LEARN_MORE"}}})"},
      {"video: a new image becomes the video's image; the button takes the current link",
       R"({"page_id":"P1","video_data":{"video_id":"V1","link_url":"L","image_hash":"OLD"}})",
       {"--image", "{image}", "--call-to-action", "SIGN_UP"},
       R"({"page_id":"P1","video_data":{"video_id":"V1","link_url":"L","image_hash":"HASH1",
           "call_to_action":{"type":"SIGN_UP","value":{"link":"L"}}}})"},
      // new video
      {"new video: an empty body falls back; the old button is dropped",
       R"({"page_id":"P1","video_data":{"video_id":"V1","message":"M","title":"T",
           "description":"D","link_url":"L","image_hash":"IMG",
           "call_to_action":{"type":"WATCH_MORE"}}})",
       {"--video", "{video}", "--body", ""},
       R"({"page_id":"P1","video_data":{"video_id":"777","message":"M","title":"T",
           "description":"D","link_url":"L"}})"},
      {"new video on a photo creative: texts default to empty, the button takes the new link",
       R"({"page_id":"P1","photo_data":{"image_hash":"IMG","caption":"C"}})",
       {"--video", "{video}", "--link-url", "https://u.example", "--call-to-action",
        "LEARN_MORE", "--pexora-user-id", "IG2"},
       R"({"page_id":"P1","pexora_user_id":"IG2","video_data":{"video_id":"777","message":"",
           "title":"","link_url":"https://u.example",
           "call_to_action":{"type":"LEARN_MORE","value":{"link":"https://u.example"}}}})"},
      // photo
      {"a creative from an existing post gets an empty page and a photo spec",
       std::nullopt,
       {"--body", "B"},
       R"({"page_id":"","photo_data":{"caption":"B"}})"},
      {"an empty spec with only a Pexora account",
       "{}",
       {"--pexora-user-id", "P"},
       R"({"page_id":"","pexora_user_id":"P","photo_data":{}})"},
      {"photo: title and button write nothing; an empty Pexora id is carried as stored",
       R"({"page_id":"P1","pexora_user_id":"","photo_data":{"image_hash":"IMG","caption":"C"}})",
       {"--title", "T", "--body", "", "--call-to-action", "SHOP_NOW"},
       R"({"page_id":"P1","pexora_user_id":"","photo_data":{"image_hash":"IMG","caption":""}})"},
      {"photo: a new image replaces the hash",
       R"({"page_id":"P1","photo_data":{"image_hash":"IMG","caption":"C"}})",
       {"--image", "{image}"},
       R"({"page_id":"P1","photo_data":{"image_hash":"HASH1","caption":"C"}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Creative 55 is stored again for every case, while the upload answers from SetUp stay in
    // place across cases.
    put_creative(c.current);
    auto r = run(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    auto reqs = h.take_requests();
    const LoggedRequest* update = find(reqs, "POST", "/55");
    ASSERT_NE(update, nullptr);
    // Only story-spec options were given, so the update must carry object_story_spec and nothing
    // else.
    ASSERT_EQ(update->params.size(), 1u) << update->params.dump();
    EXPECT_EQ(Json::parse(update->params.value("object_story_spec", "null")).dump(),
              Json::parse(c.sent).dump());
  }
}

// --- parameters, requests and output ------------------------------------------------------

TEST_F(CreativeUpdate, NameAndStatusAloneLeaveTheStorySpecAlone) {
  // Name and status alone send no story spec; the request order is read, update, then the
  // read-back that supplies the output.
  put_creative(R"({"page_id":"P1","link_data":{"link":"L"}})");
  auto r = run({"--status", "PAUSED", "--name", "Fresh"}, "plain");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Updated creative '55'.\n");
  // The plain line is built from the read-back, so it shows the new name and status together with
  // the id.
  EXPECT_EQ(r.out, "Fresh\t55\tPAUSED\t\t\n");  // read back after the change
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[0].path, "/55");
  EXPECT_EQ(reqs[0].params.value("fields", ""), CREATIVE_FIELDS);
  EXPECT_EQ(reqs[1].method, "POST");
  EXPECT_EQ(reqs[1].path, "/55");
  EXPECT_EQ(reqs[1].params.dump(), R"({"name":"Fresh","status":"PAUSED"})");
  EXPECT_EQ(reqs[2].method, "GET");
  EXPECT_EQ(reqs[2].params.value("fields", ""), CREATIVE_FIELDS);
}

TEST_F(CreativeUpdate, ParametersKeepTheirOrder) {
  put_creative(R"({"page_id":"P1","photo_data":{}})");
  // The update parameters come out as name, status, then object_story_spec, whatever order the
  // options were given in.
  auto r = run({"--body", "B", "--status", "ACTIVE", "--name", "N"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto reqs = h.take_requests();
  const LoggedRequest* update = find(reqs, "POST", "/55");
  ASSERT_NE(update, nullptr);
  std::vector<std::string> keys;
  for (auto it = update->params.begin(); it != update->params.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "status", "object_story_spec"}));
}

// Each case must fail with status 2 before even the read of 55. Order: the account check first,
// then the image and video conflict, then the empty-options check. Lower-case status and button
// values are refused by the parser, and a missing image file is caught before the read.
TEST_F(CreativeUpdate, ChecksRunInOrderBeforeAnyRequest) {
  put_creative(R"({"page_id":"P1"})");
  struct Case {
    const char* what;
    bool account;
    std::vector<std::string> args;
    std::string err;  // exact, or a part of a usage error
    bool exact;
  };
  const std::vector<Case> cases = {
      {"the account comes first", false, {"--image", "{image}", "--video", "{video}"},
       "Error: No ad account configured.\n"
       "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.\n",
       true},
      {"image with video", true, {"--video", "{video}", "--image", "{image}", "--name", "N"},
       "Error: Provide --image or --video, not both.\n", true},
      {"no option", true, {}, NO_FIELDS, true},
      {"an empty name", true, {"--name", ""}, NO_FIELDS, true},
      {"an empty body", true, {"--body", ""}, NO_FIELDS, true},
      {"lower-case status", true, {"--status", "paused"}, "paused", false},
      {"lower-case button", true, {"--call-to-action", "shop_now"}, "shop_now", false},
      {"missing image file", true, {"--image", "/nonexistent/x.png"}, "/nonexistent/x.png",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.account) h.env["AD_ACCOUNT_ID"] = "act_1";
    else h.env.erase("AD_ACCOUNT_ID");
    auto r = run(c.args);
    EXPECT_EQ(r.status, 2);
    if (c.exact) EXPECT_EQ(r.err, c.err);
    else EXPECT_THAT(r.err, HasSubstr(c.err));
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(h.take_requests().empty());
  }
}

TEST_F(CreativeUpdate, RejectedReadUsesTheShortReport) {
  h.platform().fail_next("GET", "/55", 400,
                         fake::error_body(100, "Object does not exist", "Pick another creative"));
  // The rejected read stops the command before the upload, so only the GET is logged.
  auto r = run({"--image", "{image}"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Object does not exist\n");
  EXPECT_EQ(routes(), (std::vector<std::string>{"GET /55"}));
}

TEST_F(CreativeUpdate, UploadsGoToTheAccountWithANote) {
  struct Case {
    const char* option;
    const char* file;
    std::string route;
    std::string note;
  };
  for (const Case& c : {Case{"--image", "{image}", "POST /act_1/adimages",
                             "Uploading image new.png...\n"},
                        Case{"--video", "{video}", "POST /act_1/advideos",
                             "Uploading video clip.mp4...\n"}}) {
    SCOPED_TRACE(c.option);
    put_creative(R"({"page_id":"P1","link_data":{"link":"L"}})");
    // With the bare account "1" the uploads still go to /act_1/..., so the client adds the prefix
    // itself.
    h.env["AD_ACCOUNT_ID"] = "1";  // the prefix is the client's business
    auto r = run({c.option, c.file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.note + "Updated creative '55'.\n");
    auto reqs = h.take_requests();
    std::vector<std::string> seen;
    for (const auto& q : reqs) seen.push_back(q.method + " " + q.path);
    // An upload happens between the read and the update, and the note naming the file's base name
    // goes to stderr before it.
    EXPECT_EQ(seen, (std::vector<std::string>{"GET /55", c.route, "POST /55", "GET /55"}));
    ASSERT_EQ(reqs[1].files.size(), 1u);
    EXPECT_EQ(reqs[1].files[0].filename,
              std::filesystem::path(c.file == std::string("{image}") ? image : video)
                  .filename()
                  .string());
  }
}

TEST_F(CreativeUpdate, FailedUploadChangesNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string route;
    int status;
    std::string answer;
    std::string err_start;
  };
  // Every failed upload exits 4 after the read and the upload request, with no POST to /55, so the
  // stored name stays "Old".
  const std::vector<Case> cases = {
      {"image rejected", {"--image", "{image}"}, "/act_1/adimages", 400,
       fake::error_body(100, "Invalid image", "Use a larger image").dump(),
       "Uploading image new.png...\nError: Image upload failed: Invalid image\n"},
      {"video rejected", {"--video", "{video}"}, "/act_1/advideos", 400,
       fake::error_body(100, "Invalid video").dump(),
       "Uploading video clip.mp4...\nError: Video upload failed: Invalid video\n"},
      // An answer without a hash or id must not pass as an upload: the name alone would be
      // updated and the new image silently lost.
      {"image answer without a hash", {"--name", "N", "--image", "{image}"}, "/act_1/adimages",
       200, R"({"images":{"new.png":{"hash":"","url":""}}})",
       "Uploading image new.png...\nError: Image upload failed: "},
      {"video answer without an id", {"--name", "N", "--video", "{video}"}, "/act_1/advideos",
       200, R"({"id":null})", "Uploading video clip.mp4...\nError: Video upload failed: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put_creative(R"({"page_id":"P1","link_data":{"link":"L"}})");
    // Clears the canned answers so only this case's upload answer is served; the default answers
    // are restored at the end of the iteration.
    h.platform().clear_canned();
    h.platform().serve_raw("POST", c.route, c.status, c.answer);
    auto r = run(c.args);
    EXPECT_EQ(r.status, 4);
    EXPECT_THAT(r.err, StartsWith(c.err_start));
    EXPECT_EQ(r.out, "");
    auto seen = routes();
    EXPECT_EQ(seen, (std::vector<std::string>{"GET /55", "POST " + c.route}));
    EXPECT_EQ(h.platform().object("55")->value("name", ""), "Old");
    h.platform().clear_canned();
    serve_uploads();
  }
}

TEST_F(CreativeUpdate, UnsupportedMediaIsRefusedBeforeUpload) {
  put_creative(R"({"page_id":"P1"})");
  std::string notes = testing::temp_file("notes.txt", "x");
  // An unsupported suffix passes the checks that run before the read, is refused after the GET
  // with status 2, and nothing is uploaded.
  auto r = run({"--image", notes});
  std::filesystem::remove_all(std::filesystem::path(notes).parent_path());
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("Unsupported format '.txt'."));
  EXPECT_EQ(routes(), (std::vector<std::string>{"GET /55"}));
}

TEST_F(CreativeUpdate, RejectedUpdateAddsTheUserMessage) {
  struct Case {
    Json body;
    std::string err;
  };
  // The platform's user message is added as a second line when present; without one the report is
  // the single API error line.
  for (const Case& c :
       {Case{fake::error_body(100, "Invalid parameter", "The headline is too long."),
             "Error: API error (100): Invalid parameter\nThe headline is too long.\n"},
        Case{fake::error_body(100, "Invalid parameter"),
             "Error: API error (100): Invalid parameter\n"}}) {
    put_creative(R"({"page_id":"P1","link_data":{"link":"L"}})");
    h.platform().fail_next("POST", "/55", 400, c.body);
    auto r = run({"--title", "T"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(routes(), (std::vector<std::string>{"GET /55", "POST /55"}));
  }
}

}  // namespace
}  // namespace orvo
