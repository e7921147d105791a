// The `creative` group: list, get, update and delete (create lives in creative_create.cpp).
#include "commands/creative.hpp"

#include <filesystem>
#include <string>

#include "core/text.hpp"
#include "commands/shared/flows.hpp"
#include "cli/values.hpp"
#include "output/output.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::creative {

namespace {

using Field = sdk::AdCreative::Field;
using cli::given;
using cli::non_empty;

const std::string GROUP_HELP = R"(Manage ad creatives.

    \b
    Examples:
        orvo ads creative list
        orvo ads creative get CREATIVE_ID
        orvo ads creative create --name "My Creative" --image ./banner.jpg \
          --page-id PAGE_ID --body "Check this out!" --link-url https://example.com
        orvo ads creative update CREATIVE_ID --name "Updated Name"
        orvo ads creative delete CREATIVE_ID
)";

const std::string LIST_HELP = R"(List ad creatives in the ad account.

    \b
    Examples:
        orvo ads creative list
        orvo ads creative list --limit 25
        orvo --output json ads creative list
)";

const std::string GET_HELP = R"(Get details for a specific ad creative.

    \b
    Example:
        orvo ads creative get 123456
        orvo --output json ads creative get 123456
)";

const std::string UPDATE_HELP = R"(Update an existing ad creative.

    \b
    Examples:
        orvo ads creative update 123456 --body "Updated copy" --title "New Title"
        orvo ads creative update 123456 --image ./new-banner.jpg

    \b
    Only the fields you specify will be updated. Note that Orvo's API
    has restrictions on which fields can be updated after creation —
    some changes may require creating a new creative instead.
)";

const std::string DELETE_HELP = R"(Delete an ad creative.

    \b
    Examples:
        orvo ads creative delete 123456
        orvo ads creative delete 123456 --force

    \b
    You will be prompted to confirm unless --force is used.
    Creatives that are in use by active ads cannot be deleted.
)";

// The ten options listed here are exactly the members of UpdateOptions.
const std::string NO_FIELDS_TO_UPDATE =
    "No fields to update. Provide at least one of:\n"
    "  --name, --body, --title, --link-url, --description,\n"
    "  --call-to-action, --image, --video, --pexora-user-id, --status";

using text::upper;

// --- reading what the platform returned ----------------------------------------------------

// Present and neither null, false, zero nor empty.
bool truthy(const Json* value) { return value && cli::non_empty(*value); }

// The member `key` of a mapping; nothing when absent or when `mapping` is no mapping.
const Json* member(const Json& mapping, const char* key) {
  // Any Json may be passed; a string, array or null yields nothing instead of a lookup.
  if (!mapping.is_object()) return nullptr;
  auto it = mapping.find(key);
  // The returned pointer refers into `mapping` and is valid only while that value lives.
  return it == mapping.end() ? nullptr : &*it;
}

// The member as stored, or `fallback` when the mapping has none.
Json member_or(const Json& mapping, const char* key, Json fallback) {
  // The value is returned as a copy, so the caller may store it after `mapping` is gone.
  const Json* value = member(mapping, key);
  return value ? *value : fallback;
}

// A member of the current spec that should be a mapping; anything else counts as empty.
Json mapping_member(const Json& mapping, const char* key) {
  // For example, a "link_data" member that holds a string becomes {}, so the builders can always
  // look up members in it.
  const Json* value = member(mapping, key);
  return value && value->is_object() ? *value : Json::object();
}

// --- story-spec rebuild --------------------------------------------------------------------

// The option when given (even empty), else the current member when it is truthy.
void given_or_carried(Json& out, const char* key, const OptText& option, const Json& current) {
  // given() is true even for an empty value, so `--body ""` writes "" and clears the text instead
  // of carrying the old one.
  if (given(option)) {
    out[key] = *option;
  } else if (const Json* value = member(current, key); truthy(value)) {
    out[key] = *value;
  }
}

// The option when non-empty, else the current member when it is truthy.
void non_empty_or_carried(Json& out, const char* key, const OptText& option,
                          const Json& current) {
  // Unlike given_or_carried, an empty option here falls back to the current value.
  if (non_empty(option)) {
    out[key] = *option;
  } else if (const Json* value = member(current, key); truthy(value)) {
    out[key] = *value;
  }
}

void image_hash_or_carried(Json& out, const std::string& image_hash, const Json& current) {
  // An empty hash means nothing was uploaded.
  if (!image_hash.empty()) {
    out["image_hash"] = image_hash;
  } else if (const Json* value = member(current, "image_hash"); truthy(value)) {
    out["image_hash"] = *value;
  }
}

void carry_call_to_action(Json& out, const Json& current) {
  if (const Json* value = member(current, "call_to_action"); truthy(value)) {
    out["call_to_action"] = *value;
  }
}

// A freshly uploaded video replaces whatever the creative showed.
Json new_video_data(const Json& current, const UpdateOptions& o, const std::string& video_id) {
  // message and title are always written, as "" when neither the option nor the current data has
  // them.
  Json data = Json::object();
  data["video_id"] = video_id;
  data["message"] = non_empty(o.ad_body) ? Json(*o.ad_body) : member_or(current, "message", "");
  data["title"] = non_empty(o.ad_title) ? Json(*o.ad_title) : member_or(current, "title", "");
  non_empty_or_carried(data, "description", o.ad_description, current);
  // The link comes from --link-url, otherwise from the current link_url, otherwise null; it is
  // written only when truthy.
  Json link = non_empty(o.link_url) ? Json(*o.link_url) : member_or(current, "link_url", nullptr);
  if (truthy(&link)) data["link_url"] = link;
  // A new video drops the old button unless a new one is named.
  if (non_empty(o.call_to_action)) {
    // The type is upper-cased, and the button gets a link value only when a truthy link exists.
    Json button = {{"type", upper(*o.call_to_action)}};
    if (truthy(&link)) button["value"] = {{"link", link}};
    data["call_to_action"] = button;
  }
  return data;
}

Json link_data(const Json& current, const UpdateOptions& o, const std::string& image_hash) {
  Json data = Json::object();
  // link is always written, as "" when neither the option nor the current data has it; a new
  // button at 379 points at this same value.
  Json link = non_empty(o.link_url) ? Json(*o.link_url) : member_or(current, "link", "");
  data["link"] = link;
  given_or_carried(data, "message", o.ad_body, current);
  given_or_carried(data, "name", o.ad_title, current);
  given_or_carried(data, "description", o.ad_description, current);
  image_hash_or_carried(data, image_hash, current);
  if (non_empty(o.call_to_action)) {
    data["call_to_action"] = {{"type", upper(*o.call_to_action)}, {"value", {{"link", link}}}};
  } else {
    // A carried button keeps its own value, even when --link-url changed the link.
    carry_call_to_action(data, current);
  }
  return data;
}

Json current_video_data(const Json& current, const UpdateOptions& o,
                        const std::string& image_hash) {
  Json data = Json::object();
  // The existing video is kept; it becomes "" when the current data has no video_id.
  data["video_id"] = member_or(current, "video_id", "");
  given_or_carried(data, "message", o.ad_body, current);
  given_or_carried(data, "title", o.ad_title, current);
  given_or_carried(data, "description", o.ad_description, current);
  // --link-url never reaches this builder, because a link option selects the link_data branch in
  // rebuild_story_spec.
  const Json* link = member(current, "link_url");
  if (truthy(link)) data["link_url"] = *link;
  // A new image becomes the video's image.
  image_hash_or_carried(data, image_hash, current);
  if (non_empty(o.call_to_action)) {
    Json button = {{"type", upper(*o.call_to_action)}};
    if (truthy(link)) button["value"] = {{"link", *link}};
    data["call_to_action"] = button;
  } else {
    carry_call_to_action(data, current);
  }
  return data;
}

// Title, description and button have no place in a photo story.
Json photo_data(const Json& current, const UpdateOptions& o, const std::string& image_hash) {
  Json data = Json::object();
  // --body becomes the caption; --title, --description and --call-to-action have no effect on a
  // photo story.
  image_hash_or_carried(data, image_hash, current);
  given_or_carried(data, "caption", o.ad_body, current);
  return data;
}

// The platform replaces the whole story spec on update, so it is rebuilt from the current one
// with the user's changes laid over it.
Json rebuild_story_spec(const Json& record, const UpdateOptions& o, const std::string& image_hash,
                        const std::string& video_id) {
  const Json current = mapping_member(record, Field::object_story_spec);
  Json spec = Json::object();
  // page_id is always present, as "" when the current spec has none.
  spec["page_id"] = member_or(current, "page_id", "");
  if (non_empty(o.pexora_user_id)) {
    spec["pexora_user_id"] = *o.pexora_user_id;
  } else if (const Json* pexora_user_id = member(current, "pexora_user_id")) {
    spec["pexora_user_id"] = *pexora_user_id;
  }

  // The branches are tried in order. A new video always wins. --link-url turns a video or photo
  // story into link_data. An --image on an existing video becomes that video's image. Anything
  // else stays a photo. Example: a creative with video_data updated with only --link-url is
  // rebuilt as link_data, and its video is dropped.
  if (!video_id.empty()) {
    spec["video_data"] = new_video_data(mapping_member(current, "video_data"), o, video_id);
  } else if (member(current, "link_data") || non_empty(o.link_url)) {
    spec["link_data"] = link_data(mapping_member(current, "link_data"), o, image_hash);
  } else if (member(current, "video_data")) {
    spec["video_data"] = current_video_data(mapping_member(current, "video_data"), o, image_hash);
  } else {
    spec["photo_data"] = photo_data(mapping_member(current, "photo_data"), o, image_hash);
  }
  return spec;
}

// Validates and uploads one media file; a rejected upload (an answer without a hash or id
// included) ends the command before anything is changed.
template <class Upload>
std::string upload_media(Context& ctx, const sdk::Vaultra& account, const std::string& path,
                         const std::set<std::string>& allowed, const std::string& kind,
                         const std::string& failure, Upload upload) {
  // validate_media_path rejects a missing file or an unsupported suffix with status 2 before any
  // upload.
  std::filesystem::path file = validate_media_path(ctx, path, allowed);
  output::echo_note(ctx.io,
                    "Uploading " + kind + " " + text::printable(file.filename().string()) + "...");
  try {
    return upload(account, file);
  } catch (const sdk::TessalyRequestError& error) {
    // The failure prefix is joined to the platform's message, and the command ends with status 4.
    shared::fail(ctx, failure + shared::platform_text(error.api_error_message()), 4);
  }
}

}  // namespace

// --- commands ------------------------------------------------------------------------------

void list(Context& ctx, std::int64_t limit) {
  // The account is checked before anything is fetched.
  const std::string& account_id = shared::require_ad_account(ctx);
  shared::list(ctx, CREATIVE, std::nullopt, [&](const sdk::Fields& fields) {
    return shared::account_node(ctx, account_id).get_ad_creatives(fields, {{"limit", limit}});
  });
}

void get(Context& ctx, const std::string& creative_id) {
  shared::get(ctx, CREATIVE, creative_id);
}

void update(Context& ctx, const std::string& creative_id, const UpdateOptions& o) {
  const std::string account_id = shared::require_ad_account(ctx);
  if (non_empty(o.image_path) && non_empty(o.video_path)) {
    shared::fail(ctx, "Provide --image or --video, not both.");
  }
  // Only non-empty options count, so a given-but-empty --body clears text only when some other
  // option is non-empty.
  const bool has_update = non_empty(o.name) || non_empty(o.image_path) ||
                          non_empty(o.video_path) || non_empty(o.ad_body) ||
                          non_empty(o.ad_title) || non_empty(o.link_url) ||
                          non_empty(o.ad_description) || non_empty(o.call_to_action) ||
                          non_empty(o.pexora_user_id) || non_empty(o.status);
  if (!has_update) shared::fail(ctx, NO_FIELDS_TO_UPDATE);

  // The current record, including object_story_spec, is read first, because the rebuilt spec
  // starts from it.
  Json current = sdk::AdCreative(creative_id, shared::api(ctx)).api_get(CREATIVE_FIELDS);

  sdk::Vaultra account = shared::account_node(ctx, account_id);

  Params params = Json::object();
  if (non_empty(o.name)) params[Field::name] = *o.name;
  // The status choice is upper-cased before it is sent.
  if (non_empty(o.status)) params[Field::status] = upper(*o.status);

  std::string image_hash, video_id;
  // Both uploads finish before the update request; at most one of them runs, because of the check
  // at 473.
  if (non_empty(o.image_path)) {
    image_hash = upload_media(ctx, account, *o.image_path, SUPPORTED_IMAGE_EXTENSIONS, "image",
                              "Image upload failed: ", upload_image);
  }
  if (non_empty(o.video_path)) {
    video_id = upload_media(ctx, account, *o.video_path, SUPPORTED_VIDEO_EXTENSIONS, "video",
                            "Video upload failed: ", upload_video);
  }

  // --name and --status alone leave the story spec untouched; any content option makes the whole
  // spec be rebuilt and sent.
  const bool content_fields_changed =
      !image_hash.empty() || !video_id.empty() || non_empty(o.ad_body) ||
      non_empty(o.ad_title) || non_empty(o.link_url) || non_empty(o.ad_description) ||
      non_empty(o.call_to_action) || non_empty(o.pexora_user_id);
  if (content_fields_changed) {
    params[Field::object_story_spec] = rebuild_story_spec(current, o, image_hash, video_id);
  }
  if (params.empty()) shared::fail(ctx, "No changes to apply.");

  // The creative id goes through text::printable before it is placed in the message; the read-back
  // uses the CREATIVE fields and columns.
  shared::update_and_show(ctx, CREATIVE, creative_id, params,
                          "Updated creative '" + text::printable(creative_id) + "'.",
                          shared::ReadBack::ShowSent, shared::ApiReport::WithUserMessage);
}

void delete_(Context& ctx, const std::string& creative_id, bool force) {
  shared::delete_with_confirmation(ctx, creative_id, force, {.noun = "creative"});
}

// --- declarations --------------------------------------------------------------------------

void mount(cli::Group& ads) {
  cli::Group& group = ads.group("creative", GROUP_HELP);

  {
    cli::Command& c = group.command("list", LIST_HELP);
    // When --limit is omitted, 10 is used and the help shows that default.
    auto limit = c.integer(
        {.names = "-l,--limit", .help = "Maximum number of creatives to return.",
         .show_default = true},
        10);
    c.action([=](Context& ctx) { list(ctx, *limit); });
  }
  {
    cli::Command& c = group.command("get", GET_HELP);
    auto creative_id = c.argument("CREATIVE_ID");
    c.action([=](Context& ctx) { get(ctx, *creative_id); });
  }

  // The options and action of create are declared by declare_create on this same group.
  declare_create(group);

  {
    cli::Command& c = group.command("update", UPDATE_HELP);
    auto creative_id = c.argument("CREATIVE_ID");
    auto name = c.text({.names = "--name", .help = "New name for the creative."});
    auto image = c.file({.names = "--image", .help = "New image file to upload and use."});
    auto video = c.file({.names = "--video", .help = "New video file to upload and use."});
    auto body = c.text({.names = "--body", .help = "New primary text / ad copy."});
    auto title = c.text({.names = "--title", .help = "New headline text."});
    auto link_url = c.text({.names = "--link-url", .help = "New destination URL."});
    auto description = c.text({.names = "--description", .help = "New link description."});
    // Only the listed types are accepted; the builders upper-case the choice before sending it.
    auto call_to_action = c.choice(
        {.names = "--call-to-action", .help = "New call-to-action button type."},
        CALL_TO_ACTION_TYPES);
    auto pexora_user_id =
        c.text({.names = "--pexora-user-id", .help = "Pexora account ID for Pexora placements."});
    auto status = c.choice({.names = "--status", .help = "New status for the creative."},
                           {"ACTIVE", "PAUSED"});
    // UpdateOptions is filled by position, so this order must match its member order: swapping
    // members in the struct would quietly pass values to the wrong fields.
    c.action([=](Context& ctx) {
      update(ctx, *creative_id,
             UpdateOptions{*name, *image, *video, *body, *title, *link_url, *description,
                           *call_to_action, *pexora_user_id, *status});
    });
  }
  {
    cli::Command& c = group.command("delete", DELETE_HELP);
    auto creative_id = c.argument("CREATIVE_ID");
    auto force = c.flag({.names = "-f,--force", .help = "Skip confirmation prompt."});
    c.action([=](Context& ctx) { delete_(ctx, *creative_id, *force); });
  }
}

// A static object is built when the program loads and registers mount under "creative".
static const cli::Registration registration{"creative", &mount};

}  // namespace orvo::commands::creative
