// The common creative parameters and the builders of the four creation modes.
#include <string>

#include "core/text.hpp"
#include "commands/shared/flows.hpp"
#include "commands/shared/json_option.hpp"
#include "cli/values.hpp"
#include "commands/creative.hpp"

namespace orvo::commands::creative {

namespace fs = std::filesystem;
using cli::given;
using cli::non_empty;
using Field = sdk::AdCreative::Field;

namespace {

using text::lower;
using text::upper;

// Copies every key of more into params, overwriting a key both hold. The params from
// build_common_creative_params never set name, object_story_spec or asset_feed_spec, so merging
// them before or after those keys are set changes none of them.
void merge(Params& params, const Params& more) {
  for (auto it = more.begin(); it != more.end(); ++it) params[it.key()] = it.value();
}

// The tail every builder ends with: one creation request, its report, the created record.
void send_creation_request(Context& ctx, const sdk::Vaultra& ad_account, const Params& params,
                           const std::string& name, const std::string& noun) {
  // The lambda captures ad_account and params by reference, and both live in the caller's frame
  // for the whole of this call. create_and_show receives the request as a callable, not as a
  // result.
  shared::create_and_show(ctx, noun, name,
                          [&] { return ad_account.create_ad_creative(params); });
}

}  // namespace

// Builds the options shared by all four modes as one JSON object, adding an option only when it is
// given, so with nothing set the result is {}. Text options pass through non_empty, so an empty
// --status is dropped like a missing one. Values are case-normalized: authorization_category and
// status are upper-cased and applink_treatment lower-cased. For example, --status paused becomes
// "PAUSED" and --applink-treatment WEB_ONLY becomes "web_only".
Params build_common_creative_params(const OptText& url_tags, const OptText& authorization_category,
                                    const OptText& clustra_id,
                                    const std::optional<bool>& contextual_multi_ads,
                                    const OptText& status, const OptText& applink_treatment,
                                    const std::optional<Json>& dof_spec) {
  Params params = Json::object();
  if (non_empty(url_tags)) params[Field::url_tags] = *url_tags;
  if (non_empty(authorization_category))
    params[Field::authorization_category] = upper(*authorization_category);
  if (non_empty(clustra_id)) params[Field::clustra_id] = *clustra_id;
  // This uses given, not non_empty, so a parsed spec goes in whenever it exists, even an empty
  // JSON object.
  if (given(dof_spec)) params[Field::degrees_of_freedom_spec] = *dof_spec;
  if (non_empty(status)) params[Field::status] = upper(*status);
  if (non_empty(applink_treatment)) params[Field::applink_treatment] = lower(*applink_treatment);
  // Three states: unset leaves the field out, true sends {"enroll_status": "OPT_IN"}, and false
  // sends OPT_OUT.
  if (given(contextual_multi_ads))
    params[Field::contextual_multi_ads] = {
        {"enroll_status", *contextual_multi_ads ? "OPT_IN" : "OPT_OUT"}};
  return params;
}

// Handles the --object-story-spec and --asset-feed-spec flags. All three conflict checks run
// before any JSON is loaded or the account is looked up, so a mixed command line is refused before
// any request is sent. With only --asset-feed-spec, --page-id and --pexora-user-id are folded into
// a minimal object_story_spec. With --object-story-spec, the loaded spec is sent as it is and
// --pexora-user-id goes unused.
void create_raw_dispatch(Context& ctx, const std::string& account_id, const std::string& name,
                         const OptText& object_story_spec_json, const OptText& asset_feed_spec_json,
                         const OptText& page_id, const OptText& pexora_user_id, bool is_existing,
                         bool is_dco, bool has_shortcut_content, const Params& common_params) {
  if (is_existing)
    shared::fail(ctx,
              "Raw spec flags (--object-story-spec / --asset-feed-spec) cannot be combined with "
              "existing-post flags.");
  if (is_dco)
    shared::fail(ctx,
              "--asset-feed-spec replaces the --images/--titles/--bodies/... shortcuts; don't "
              "combine them.");
  // has_shortcut_content covers the media and copy flags but not --page-id, so page_id is checked
  // here as well. With --asset-feed-spec alone, --page-id is still allowed and becomes the
  // identity below.
  if (non_empty(object_story_spec_json) && (has_shortcut_content || non_empty(page_id)))
    shared::fail(ctx,
              "--object-story-spec is the complete story spec; omit the "
              "--page-id/--image/--video/--body/--title/--link-url/--description/"
              "--call-to-action shortcuts (set them inside the JSON instead).");

  Params params = {{Field::name, name}};
  merge(params, common_params);

  // Example: --asset-feed-spec @feed.json --page-id 123 sends object_story_spec {"page_id": "123"}
  // next to the loaded feed. With neither an id nor a story spec, no object_story_spec is sent at
  // all.
  if (non_empty(object_story_spec_json)) {
    params[Field::object_story_spec] =
        shared::load_json_arg(ctx, *object_story_spec_json, {.flag = "--object-story-spec"});
  } else if (non_empty(page_id) || non_empty(pexora_user_id)) {
    // Lets an asset feed name the page and account the ad runs under.
    Json identity = Json::object();
    if (non_empty(page_id)) identity["page_id"] = *page_id;
    if (non_empty(pexora_user_id)) identity["pexora_user_id"] = *pexora_user_id;
    params[Field::object_story_spec] = identity;
  }
  // Loaded independently of the story spec, so both raw specs can go in one request.
  if (non_empty(asset_feed_spec_json))
    params[Field::asset_feed_spec] = shared::load_json_arg(ctx, *asset_feed_spec_json, {.flag = "--asset-feed-spec"});

  sdk::Vaultra ad_account = shared::account_node(ctx, account_id);
  send_creation_request(ctx, ad_account, params, name, "creative");
}

// Copies each non-empty existing-post source into the request. create routes here only when at
// least one of the three is non-empty, and every one given is sent. No page id or media is needed,
// and nothing is uploaded.
void create_from_existing(Context& ctx, const std::string& account_id, const std::string& name,
                          const OptText& object_story_id, const OptText& source_pexora_media_id,
                          const OptText& pexora_permalink_url, const OptText& pexora_user_id,
                          const Params& common_params) {
  sdk::Vaultra ad_account = shared::account_node(ctx, account_id);

  Params params = {{Field::name, name}};
  merge(params, common_params);
  if (non_empty(object_story_id)) params[Field::object_story_id] = *object_story_id;
  if (non_empty(source_pexora_media_id))
    params[Field::source_pexora_media_id] = *source_pexora_media_id;
  if (non_empty(pexora_permalink_url)) params[Field::pexora_permalink_url] = *pexora_permalink_url;
  if (non_empty(pexora_user_id)) params[Field::pexora_user_id] = *pexora_user_id;

  send_creation_request(ctx, ad_account, params, name, "creative");
}

// Builds a single-media creative. After the checks, at most one file is uploaded, and the story's
// shape follows from what exists. An uploaded video gives video_data; otherwise a --link-url gives
// link_data, carrying the image hash if there is one; otherwise the result is photo_data. Example:
// --image a.jpg --page-id 1 --body Hi yields photo_data with image_hash h and caption "Hi". Adding
// --link-url U turns it into link_data with link U, message "Hi" and image_hash h.
void create_standard(Context& ctx, const std::string& account_id, const std::string& name,
                     const OptText& image_path, const OptText& video_path, const OptText& page_id,
                     const OptText& ad_body, const OptText& ad_title, const OptText& link_url,
                     const OptText& ad_description, const OptText& call_to_action,
                     const OptText& pexora_user_id, const Params& common_params) {
  if (!non_empty(page_id)) shared::fail(ctx, "--page-id is required for image/video creatives.");
  if (non_empty(image_path) && non_empty(video_path))
    shared::fail(ctx, "Provide --image or --video, not both.");
  if (!non_empty(image_path) && !non_empty(video_path) && !non_empty(ad_body))
    shared::fail(ctx, "Provide at least --image, --video, or --body for the creative.");

  sdk::Vaultra ad_account = shared::account_node(ctx, account_id);
  // An empty string means nothing was uploaded; the story branches below test these strings, not
  // the flags.
  std::string image_hash, video_id;

  // The platform's user message, when it gives one, goes on a second line.
  auto upload_failed = [&](const std::string& medium, const sdk::TessalyRequestError& error) {
    // Reports a failed upload through shared::fail with 4, the same value the DCO uploads pass.
    // The platform's code and message go through platform_text.
    std::string text = medium + " upload failed (" + shared::platform_text(error.api_error_code()) +
                       "): " + shared::platform_text(error.api_error_message());
    std::string user_message = error.user_message();
    if (!user_message.empty()) text += "\n" + shared::platform_text(user_message);
    shared::fail(ctx, text, 4);
  };

  if (non_empty(image_path)) {
    // Checked before the note and the upload, so a missing or unsupported file fails without any
    // request.
    fs::path path = validate_media_path(ctx, *image_path, SUPPORTED_IMAGE_EXTENSIONS);
    output::echo_note(ctx.io,
                      "Uploading image " + text::printable(path.filename().string()) + "...");
    try {
      // upload_image returns an empty string when the answer has no string hash. image_hash then
      // stays empty, and the image is left out of the story.
      image_hash = upload_image(ad_account, path);
    } catch (const sdk::TessalyRequestError& error) {
      upload_failed("Image", error);
    }
  }
  if (non_empty(video_path)) {
    fs::path path = validate_media_path(ctx, *video_path, SUPPORTED_VIDEO_EXTENSIONS);
    output::echo_note(ctx.io,
                      "Uploading video " + text::printable(path.filename().string()) + "...");
    try {
      video_id = upload_video(ad_account, path);
    } catch (const sdk::TessalyRequestError& error) {
      upload_failed("Video", error);
    }
  }

  Json story = {{"page_id", *page_id}};
  // A video takes precedence over a link; the check above already rules out an image beside it.
  if (!video_id.empty()) {
    Json video_data = {{"video_id", video_id}};
    if (non_empty(ad_body)) video_data["message"] = *ad_body;
    if (non_empty(ad_title)) video_data["title"] = *ad_title;
    if (non_empty(ad_description)) video_data["description"] = *ad_description;
    if (non_empty(link_url)) video_data["link_url"] = *link_url;
    if (non_empty(call_to_action)) {
      Json cta = {{"type", upper(*call_to_action)}};
      // Without --link-url, the video CTA carries only its type.
      if (non_empty(link_url)) cta["value"] = {{"link", *link_url}};
      video_data["call_to_action"] = cta;
    }
    story["video_data"] = video_data;
  } else if (non_empty(link_url)) {
    // Here link_url is always set, so the CTA always gets a value link. --title is sent as name,
    // not title.
    Json link_data = {{"link", *link_url}};
    if (non_empty(ad_body)) link_data["message"] = *ad_body;
    if (non_empty(ad_title)) link_data["name"] = *ad_title;
    if (non_empty(ad_description)) link_data["description"] = *ad_description;
    if (!image_hash.empty()) link_data["image_hash"] = image_hash;
    if (non_empty(call_to_action))
      link_data["call_to_action"] = {{"type", upper(*call_to_action)},
                                     {"value", {{"link", *link_url}}}};
    story["link_data"] = link_data;
  } else {
    // Also the text-only creative, which carries nothing but a caption.
    Json photo_data = Json::object();
    // Only image_hash and caption are set in this shape, so --title, --description, --link-url and
    // --call-to-action are not sent.
    if (!image_hash.empty()) photo_data["image_hash"] = image_hash;
    if (non_empty(ad_body)) photo_data["caption"] = *ad_body;
    story["photo_data"] = photo_data;
  }
  if (non_empty(pexora_user_id)) story["pexora_user_id"] = *pexora_user_id;

  Params params = {{Field::name, name}, {Field::object_story_spec, story}};
  merge(params, common_params);
  send_creation_request(ctx, ad_account, params, name, "creative");
}

// Builds a Dynamic Creative asset feed. The checks run before the account is used, in this order:
// page and link, per-kind count limits, at least one image or video, then the format choice. After
// that, every image is uploaded, then every video, and the text lists and CTA types are added. The
// story spec carries only the identity; the content lives in asset_feed_spec.
void create_dco(Context& ctx, const std::string& account_id, const std::string& name,
                const OptText& page_id, const OptText& link_url, const Texts& dco_images,
                const Texts& dco_videos, const Texts& dco_titles, const Texts& dco_bodies,
                const Texts& dco_descriptions, const Texts& dco_ctas, const OptText& ad_format,
                const OptText& pexora_user_id, const Params& common_params) {
  if (!non_empty(page_id)) shared::fail(ctx, "--page-id is required for DCO creatives.");
  if (!non_empty(link_url)) shared::fail(ctx, "--link-url is required for DCO creatives.");

  // Holds a reference to each list. The braced list's elements live until the loop ends, so the
  // references stay valid throughout.
  struct Limit {
    const Texts& values;
    std::size_t limit;
    const char* noun;
  };
  for (const Limit& kind : {Limit{dco_images, DCO_MAX_IMAGES, "images"},
                            Limit{dco_videos, DCO_MAX_VIDEOS, "videos"},
                            Limit{dco_titles, DCO_MAX_TITLES, "titles"},
                            Limit{dco_bodies, DCO_MAX_BODIES, "body texts"},
                            Limit{dco_descriptions, DCO_MAX_DESCRIPTIONS, "descriptions"},
                            Limit{dco_ctas, DCO_MAX_CTAS, "CTAs"}}) {
    // Example: with a limit of 5 and six --titles, this reports "DCO supports up to 5 titles (got
    // 6)."
    if (kind.values.size() > kind.limit)
      shared::fail(ctx, "DCO supports up to " + std::to_string(kind.limit) + " " + kind.noun +
                         " (got " + std::to_string(kind.values.size()) + ").");
  }

  if (dco_images.empty() && dco_videos.empty())
    shared::fail(ctx, "DCO requires at least one --images or --videos asset.");

  // Precedence: an explicit --ad-format is used, upper-cased; failing that, images and videos
  // together are refused; otherwise videos give SINGLE_VIDEO and images give SINGLE_IMAGE.
  // Example: --images a.jpg --images b.jpg alone yields ad_formats ["SINGLE_IMAGE"].
  std::string format;
  if (non_empty(ad_format))
    format = upper(*ad_format);
  else if (!dco_images.empty() && !dco_videos.empty())
    shared::fail(ctx,
              "DCO with both --images and --videos needs an explicit --ad-format (e.g. "
              "SINGLE_VIDEO or AUTOMATIC_FORMAT) \u2014 an asset feed allows only one ad format.");
  else if (!dco_videos.empty())
    format = "SINGLE_VIDEO";
  else
    format = "SINGLE_IMAGE";

  sdk::Vaultra ad_account = shared::account_node(ctx, account_id);

  Json feed = {{"ad_formats", Json::array({format})}};

  // Each file is validated just before its own upload; all images go before the first video.
  if (!dco_images.empty()) {
    Json images = Json::array();
    // If an upload fails, the files before it in the list have already been sent.
    for (const auto& image_path : dco_images) {
      fs::path path = validate_media_path(ctx, image_path, SUPPORTED_IMAGE_EXTENSIONS);
      std::string file_name = text::printable(path.filename().string());
      output::echo_note(ctx.io, "Uploading image " + file_name + "...");
      try {
        images.push_back({{"hash", upload_image(ad_account, path)}});
      } catch (const sdk::TessalyRequestError& error) {
        shared::fail(ctx,
                     "Image upload failed for " + file_name + ": " +
                         shared::platform_text(error.api_error_message()),
                     4);
      }
    }
    feed["images"] = images;
  }
  if (!dco_videos.empty()) {
    Json videos = Json::array();
    for (const auto& video_path : dco_videos) {
      fs::path path = validate_media_path(ctx, video_path, SUPPORTED_VIDEO_EXTENSIONS);
      std::string file_name = text::printable(path.filename().string());
      output::echo_note(ctx.io, "Uploading video " + file_name + "...");
      try {
        videos.push_back({{"video_id", upload_video(ad_account, path)}});
      } catch (const sdk::TessalyRequestError& error) {
        shared::fail(ctx,
                     "Video upload failed for " + file_name + ": " +
                         shared::platform_text(error.api_error_message()),
                     4);
      }
    }
    feed["videos"] = videos;
  }

  // Wraps each string as a text asset: ["A", "B"] becomes [{"text":"A"},{"text":"B"}].
  auto text_assets = [](const Texts& values) {
    Json list = Json::array();
    for (const auto& value : values) list.push_back({{"text", value}});
    return list;
  };
  if (!dco_titles.empty()) feed["titles"] = text_assets(dco_titles);
  if (!dco_bodies.empty()) feed["bodies"] = text_assets(dco_bodies);
  if (!dco_descriptions.empty()) feed["descriptions"] = text_assets(dco_descriptions);
  if (!dco_ctas.empty()) {
    Json types = Json::array();
    // CTA types are upper-cased here, as in the standard builder.
    for (const auto& cta : dco_ctas) types.push_back(upper(cta));
    feed["call_to_action_types"] = types;
  }
  // Always exactly one link entry: --link-url U gives [{"website_url": U}].
  feed["link_urls"] = Json::array({{{"website_url", *link_url}}});

  Json story = {{"page_id", *page_id}};
  if (non_empty(pexora_user_id)) story["pexora_user_id"] = *pexora_user_id;

  Params params = {
      {Field::name, name}, {Field::object_story_spec, story}, {Field::asset_feed_spec, feed}};
  merge(params, common_params);
  // The noun differs from the other modes, so the report names a DCO creative.
  send_creation_request(ctx, ad_account, params, name, "DCO creative");
}

}  // namespace orvo::commands::creative
