#pragma once
// The creative module: constants, media helpers, the builders of the four creation modes, and
// the commands of the `creative` group.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "cli/context.hpp"
#include "commands/shared/flows.hpp"
#include "sdk/sdk.hpp"

namespace orvo::commands::creative {

using Json = nlohmann::ordered_json;
using Params = sdk::Params;
using OptText = std::optional<std::string>;
using Texts = std::vector<std::string>;

// --- constants ------------------------------------------------------------------------------

inline const std::vector<std::string> CREATIVE_FIELDS = {
    "name",  "id",           "effective_object_story_id", "status",          "thumbnail_url",
    "image_hash", "object_story_spec", "asset_feed_spec", "title", "body"};

inline const std::vector<std::string> CREATIVE_COLUMNS = {"name", "id", "status", "title",
                                                          "body"};

inline const shared::Resource CREATIVE{"creative", CREATIVE_FIELDS, CREATIVE_COLUMNS};

// Lower-case suffixes with their dot; a std::set iterates them sorted, as messages show them.
inline const std::set<std::string> SUPPORTED_IMAGE_EXTENSIONS = {".jpg", ".jpeg", ".png",
                                                                 ".gif", ".bmp",  ".webp"};
inline const std::set<std::string> SUPPORTED_VIDEO_EXTENSIONS = {".mp4", ".mov", ".avi", ".mkv",
                                                                 ".wmv"};

inline const std::vector<std::string> CALL_TO_ACTION_TYPES = {
    "APPLY_NOW", "BOOK_TRAVEL", "BUY_NOW",   "CONTACT_US", "DOWNLOAD", "GET_OFFER", "GET_QUOTE",
    "LEARN_MORE", "NO_BUTTON",  "OPEN_LINK", "SHOP_NOW",   "SIGN_UP",  "SUBSCRIBE", "WATCH_MORE"};

inline constexpr std::size_t DCO_MAX_IMAGES = 10;
inline constexpr std::size_t DCO_MAX_VIDEOS = 10;
inline constexpr std::size_t DCO_MAX_TITLES = 5;
inline constexpr std::size_t DCO_MAX_BODIES = 5;
inline constexpr std::size_t DCO_MAX_DESCRIPTIONS = 5;
inline constexpr std::size_t DCO_MAX_CTAS = 5;

inline const std::vector<std::string> AD_FORMATS = {"SINGLE_IMAGE", "SINGLE_VIDEO", "CAROUSEL",
                                                    "AUTOMATIC_FORMAT"};

inline const std::vector<std::string> AUTHORIZATION_CATEGORIES = {
    "NONE", "POLITICAL", "POLITICAL_WITH_DIGITALLY_CREATED_MEDIA"};

inline const std::vector<std::string> CREATIVE_STATUSES = {"ACTIVE", "PAUSED"};

// Matched ignoring case.
inline const std::vector<std::string> APPLINK_TREATMENTS = {
    "automatic", "deeplink_with_appstore_fallback", "deeplink_with_web_fallback", "web_only"};

// --- media ----------------------------------------------------------------------------------

// The path when a file exists there and its suffix (lower-cased) is allowed; otherwise
// "File not found: …" or "Unsupported format '…'.\nSupported: …" and status 2.
std::filesystem::path validate_media_path(Context& ctx, const std::string& file_path,
                                          const std::set<std::string>& allowed_extensions);

// Upload an image and return its hash. Request errors (a missing hash included) propagate.
std::string upload_image(const sdk::Vaultra& ad_account, const std::filesystem::path& file_path);

// Upload a video and return its ID. Request errors (a missing id included) propagate.
std::string upload_video(const sdk::Vaultra& ad_account, const std::filesystem::path& file_path);

// --- builders -------------------------------------------------------------------------------

// Build creative params that apply to any creative mode.
Params build_common_creative_params(const OptText& url_tags, const OptText& authorization_category,
                                    const OptText& clustra_id,
                                    const std::optional<bool>& contextual_multi_ads = std::nullopt,
                                    const OptText& status = std::nullopt,
                                    const OptText& applink_treatment = std::nullopt,
                                    const std::optional<Json>& dof_spec = std::nullopt);

// Create a creative from raw object_story_spec / asset_feed_spec JSON.
void create_raw_dispatch(Context& ctx, const std::string& account_id, const std::string& name,
                         const OptText& object_story_spec_json, const OptText& asset_feed_spec_json,
                         const OptText& page_id, const OptText& pexora_user_id, bool is_existing,
                         bool is_dco, bool has_shortcut_content, const Params& common_params);

// Create a creative from an existing Tessaly/Pexora post.
void create_from_existing(Context& ctx, const std::string& account_id, const std::string& name,
                          const OptText& object_story_id, const OptText& source_pexora_media_id,
                          const OptText& pexora_permalink_url, const OptText& pexora_user_id,
                          const Params& common_params);

// Create a standard (non-DCO) creative.
void create_standard(Context& ctx, const std::string& account_id, const std::string& name,
                     const OptText& image_path, const OptText& video_path, const OptText& page_id,
                     const OptText& ad_body, const OptText& ad_title, const OptText& link_url,
                     const OptText& ad_description, const OptText& call_to_action,
                     const OptText& pexora_user_id, const Params& common_params);

// Create a Dynamic Creative Optimization (DCO) creative.
void create_dco(Context& ctx, const std::string& account_id, const std::string& name,
                const OptText& page_id, const OptText& link_url, const Texts& dco_images,
                const Texts& dco_videos, const Texts& dco_titles, const Texts& dco_bodies,
                const Texts& dco_descriptions, const Texts& dco_ctas, const OptText& ad_format,
                const OptText& pexora_user_id, const Params& common_params);

// --- create ---------------------------------------------------------------------------------

// The 29 option values of `creative create`, in the order the help lists them.
struct CreateOptions {
  std::string name;
  OptText image_path, video_path, page_id, ad_body, ad_title, link_url, ad_description,
      call_to_action, pexora_user_id;
  Texts dco_images, dco_titles, dco_bodies, dco_descriptions, dco_ctas, dco_videos;
  OptText ad_format, object_story_id, source_pexora_media_id, pexora_permalink_url, clustra_id,
      url_tags, authorization_category;
  std::optional<bool> contextual_multi_ads;
  OptText status, applink_treatment, object_story_spec_json, asset_feed_spec_json, dof_spec_json;
};

// Checks the account, reads the degrees-of-freedom spec, builds the common params and hands
// them to the one builder the options select.
void create(Context& ctx, const CreateOptions& options);

// Declares `create` with its options and help on the `creative` group.
void declare_create(cli::Group& creative);

// --- group, list, get, update, delete ---

// Declares the `creative` group and its commands under `orvo ads`.
void mount(cli::Group& ads);

void list(Context& ctx, std::int64_t limit);

void get(Context& ctx, const std::string& creative_id);

// The ten option values of `creative update`, in the order the help lists them.
struct UpdateOptions {
  OptText name, image_path, video_path, ad_body, ad_title, link_url, ad_description,
      call_to_action, pexora_user_id, status;
};

void update(Context& ctx, const std::string& creative_id, const UpdateOptions& options);

// `creative delete` (a keyword in C++, hence the underscore).
void delete_(Context& ctx, const std::string& creative_id, bool force);

}  // namespace orvo::commands::creative
