// `creative create`: its options and help, and the choice of the creation mode.
#include <string>

#include "commands/shared/json_option.hpp"
#include "cli/values.hpp"
#include "commands/creative.hpp"

namespace orvo::commands::creative {

using cli::non_empty;

namespace {

// This is a raw string, so each backslash-b line reaches the help formatter as those two
// characters. The DCO limits listed here are plain text; the enforced ones are the DCO_MAX_
// constants checked in create_dco.
const char* const CREATE_HELP =
    R"(Create an ad creative with image/video and ad copy, or a DCO creative.

    \b
    Standard creative examples:
        orvo ads creative create --name "Summer Sale" --image ./banner.jpg \
          --page-id 123456 --body "50% off everything!" \
          --link-url https://example.com/summer --title "Summer Sale - Up to 50% Off" \
          --call-to-action SHOP_NOW
    \b
        orvo ads creative create --name "Video Ad" --video ./promo.mp4 \
          --page-id 123456 --body "Watch now!" \
          --link-url https://example.com/product --title "Introducing Our New Product" \
          --call-to-action LEARN_MORE

    \b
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

    \b
    Boost an existing post (no media upload, no --page-id):
        # Existing Tessaly Page post
        orvo ads creative create --name "Boost Post" \
          --object-story-id 123456_789012
        # Existing Pexora post
        orvo ads creative create --name "Boost ZK" \
          --source-pexora-media-id 17900000000000000

    \b
    Catalog / dynamic product ad (DPA):
        orvo ads creative create --name "Catalog Ad" --page-id 123456 \
          --product-set-id 555 --link-url https://example.com/shop \
          --body "Shop our catalog"

    \b
    Advanced (raw JSON) — for shapes the shortcut flags don't cover:
        # Carousel via raw object_story_spec (inline JSON or @file.json)
        orvo ads creative create --name "Carousel" \
          --object-story-spec @oss.json
        # Full Ampliva+ enhancement control
        orvo ads creative create --name "AmplivaPlus" --page-id 123456 \
          --asset-feed-spec @feed.json \
          --degrees-of-freedom-spec @dof.json

    \b
    Modes:
      Standard: --image/--video + single --body/--title/etc.
      DCO: --images/--titles/--bodies/etc. (Orvo tests combinations).
      Existing post: --object-story-id / --source-pexora-media-id /
        --pexora-permalink-url (reuses an organic post).
      Raw JSON: --object-story-spec / --asset-feed-spec (escape hatch for
        carousels, deep links, custom feeds; replaces the shortcut flags).
    DCO limits: 10 images/videos, 5 titles, 5 bodies, 5 descriptions, 5 CTAs.

    \b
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
)";

}  // namespace

// Picks one creation mode from the options given. The account, the degrees-of-freedom JSON and the
// common options are settled first, so a bad spec fails before any mode check and every mode gets
// the same common options. Either raw spec wins, and create_raw_dispatch refuses conflicts itself.
// Otherwise existing-post flags beside DCO flags are refused. After that come existing post, then
// DCO, then standard, which also receives a command with no content at all and refuses it.
void create(Context& ctx, const CreateOptions& o) {
  const std::string& account_id = shared::require_ad_account(ctx);

  // Parsed here rather than in a builder, because every mode accepts --degrees-of-freedom-spec.
  std::optional<Json> dof_spec;
  if (non_empty(o.dof_spec_json))
    dof_spec = shared::load_json_arg(ctx, *o.dof_spec_json, {.flag = "--degrees-of-freedom-spec"});

  Params common_params =
      build_common_creative_params(o.url_tags, o.authorization_category, o.clustra_id,
                                   o.contextual_multi_ads, o.status, o.applink_treatment, dof_spec);

  // Only the three source ids count; --pexora-user-id alone does not select this mode.
  bool is_existing = non_empty(o.object_story_id) || non_empty(o.source_pexora_media_id) ||
                     non_empty(o.pexora_permalink_url);
  // One occurrence of a repeatable option is enough, even with an empty value.
  bool is_dco = !o.dco_images.empty() || !o.dco_titles.empty() || !o.dco_bodies.empty() ||
                !o.dco_descriptions.empty() || !o.dco_ctas.empty() || !o.dco_videos.empty();

  // Either raw flag alone sends the command here. --ad-format, --page-id and --link-url do not
  // count toward DCO, so --ad-format without a DCO list reaches create_standard, which does not
  // use it.
  if (non_empty(o.object_story_spec_json) || non_empty(o.asset_feed_spec_json)) {
    // --page-id and --pexora-user-id are left out here because a raw asset feed may use them as
    // its identity. create_raw_dispatch checks --page-id against --object-story-spec on its own.
    bool has_shortcut_content = non_empty(o.image_path) || non_empty(o.video_path) ||
                                non_empty(o.ad_body) || non_empty(o.ad_title) ||
                                non_empty(o.link_url) || non_empty(o.ad_description) ||
                                non_empty(o.call_to_action);
    create_raw_dispatch(ctx, account_id, o.name, o.object_story_spec_json,
                        o.asset_feed_spec_json, o.page_id, o.pexora_user_id, is_existing, is_dco,
                        has_shortcut_content, common_params);
  } else if (is_existing && is_dco) {
    // Reached only without raw specs. With a raw spec present, create_raw_dispatch refuses the
    // same mix with its own message.
    shared::fail(ctx,
              "Existing-post flags (--object-story-id, --source-pexora-media-id, "
              "--pexora-permalink-url) cannot be combined with DCO flags.");
  } else if (is_existing) {
    // Any --image, --body or other shortcut given alongside is not passed on and goes unused in
    // this mode.
    create_from_existing(ctx, account_id, o.name, o.object_story_id, o.source_pexora_media_id,
                         o.pexora_permalink_url, o.pexora_user_id, common_params);
  } else if (is_dco) {
    create_dco(ctx, account_id, o.name, o.page_id, o.link_url, o.dco_images, o.dco_videos,
               o.dco_titles, o.dco_bodies, o.dco_descriptions, o.dco_ctas, o.ad_format,
               o.pexora_user_id, common_params);
  } else {
    create_standard(ctx, account_id, o.name, o.image_path, o.video_path, o.page_id, o.ad_body,
                    o.ad_title, o.link_url, o.ad_description, o.call_to_action, o.pexora_user_id,
                    common_params);
  }
}

// Declares every option of create. Each declaration returns a handle that the action lambda copies
// and reads once parsing is done. Options are only declared here; the checks between them happen
// in create and the builders, so the parser accepts any combination.
void declare_create(cli::Group& creative) {
  auto& c = creative.command("create", CREATE_HELP);

  // Required by the parser; value_or("") in the action covers the handle's empty case.
  auto name = c.text({.names = "--name", .help = "Name for the ad creative.", .required = true});

  // The accepted suffixes are whatever SUPPORTED_IMAGE_EXTENSIONS holds when validate_media_path
  // checks the file; the list in this help is text only.
  auto image_path = c.file({.names = "--image",
                            .help = "Path to an image file (jpg, png, gif, bmp, webp)."});
  auto video_path = c.file({.names = "--video",
                            .help = "Path to a video file (mp4, mov, avi, mkv, wmv)."});
  // Checked by create_standard and create_dco, not by the parser, so the existing-post and raw
  // modes run without it.
  auto page_id = c.text(
      {.names = "--page-id",
       .help = "Tessaly Page ID for the ad's identity (required for new image/video/DCO "
               "creatives). List available pages with `orvo ads page list`."});
  auto ad_body = c.text(
      {.names = "--body",
       .help = "Primary text / ad copy shown above the media. Use on every standard creative; "
               "for a media-less text creative this is the only content."});
  // The note about photo creatives matches create_standard, whose photo_data shape carries only
  // image_hash and caption.
  auto ad_title = c.text(
      {.names = "--title",
       .help = "Headline shown below the media. Use for link and video ads; it is ignored for "
               "photo (page-post) creatives."});
  // The exception is an uploaded video, which takes precedence and keeps video_data, with the URL
  // as its link_url.
  auto link_url = c.text(
      {.names = "--link-url",
       .help = "Destination URL when the ad is clicked. Providing it switches the creative to "
               "link-ad format (clickable card with a CTA button)."});
  auto ad_description = c.text(
      {.names = "--description",
       .help = "Link description shown below the headline. Use to add a secondary line of "
               "supporting copy on link/video ads."});
  // Checked against CALL_TO_ACTION_TYPES here; the builders still upper-case the value before
  // sending.
  auto call_to_action = c.choice(
      {.names = "--call-to-action",
       .help = "Call-to-action button type. Use whenever --link-url is set so the ad shows an "
               "actionable button (e.g. SHOP_NOW for sales, LEARN_MORE for traffic, SIGN_UP for "
               "leads)."},
      CALL_TO_ACTION_TYPES);
  // Sent inside the story spec in the standard and DCO modes, and as a top-level parameter for an
  // existing post.
  auto pexora_user_id = c.text(
      {.names = "--pexora-user-id",
       .help = "Pexora account ID used as the ad identity. Use when the ad should run on Pexora "
               "placements under your ZK account rather than the Page."});

  // Repeatable: each occurrence adds one path, and a single occurrence already switches create to
  // DCO mode.
  auto dco_images = c.multi_file(
      {.names = "--images",
       .help = "Multiple image paths for DCO (up to 10). Repeat flag for each image."});
  auto dco_titles = c.multi_text(
      {.names = "--titles",
       .help = "Multiple headlines for DCO (up to 5). Repeat flag for each title."});
  auto dco_bodies = c.multi_text(
      {.names = "--bodies",
       .help = "Multiple primary texts for DCO (up to 5). Repeat flag for each body."});
  auto dco_descriptions = c.multi_text(
      {.names = "--descriptions",
       .help = "Multiple descriptions for DCO (up to 5). Repeat flag for each."});
  auto dco_ctas = c.multi_choice(
      {.names = "--call-to-actions",
       .help = "Multiple CTAs for DCO (up to 5). Repeat flag for each."},
      CALL_TO_ACTION_TYPES);
  // Uploaded after all --images in create_dco. If both lists are given, --ad-format must be set.
  auto dco_videos = c.multi_file(
      {.names = "--videos",
       .help = "Multiple video paths for DCO (up to 10). Repeat flag for each video."});
  // Used only by create_dco, where an explicit value is upper-cased and overrides the detection
  // from media.
  auto ad_format = c.choice(
      {.names = "--ad-format",
       .help = "DCO ad format. A DCO asset feed requires exactly one format; the CLI "
               "auto-detects it from your media (SINGLE_IMAGE for --images, SINGLE_VIDEO for "
               "--videos), so you normally omit this. Set it explicitly for "
               "CAROUSEL/AUTOMATIC_FORMAT, or when you pass both --images and --videos."},
      AD_FORMATS);

  // An existing-post source; any of the three selects that mode in create.
  auto object_story_id = c.text(
      {.names = "--object-story-id",
       .help = "Boost an EXISTING Page post as the creative (format: PAGEID_POSTID). No media "
               "upload or --page-id needed."});
  auto source_pexora_media_id = c.text(
      {.names = "--source-pexora-media-id",
       .help = "Boost an EXISTING Pexora post/media by its Pexora media ID."});
  auto pexora_permalink_url = c.text(
      {.names = "--pexora-permalink-url",
       .help = "Boost an existing Pexora post by its public permalink URL."});

  // The flag name differs from the variable: --product-set-id fills the clustra_id parameter.
  auto clustra_id = c.text(
      {.names = "--product-set-id",
       .help = "Product set ID for catalog / dynamic product ads (DPA)."});
  auto url_tags = c.text(
      {.names = "--url-tags",
       .help = "URL query params appended to the destination link for tracking (e.g. "
               "'utm_source=tessaly&utm_campaign=summer_sale')."});
  auto authorization_category = c.choice(
      {.names = "--authorization-category",
       .help = "Declared category for ads about social issues, elections or politics. Use "
               "POLITICAL (or POLITICAL_WITH_DIGITALLY_CREATED_MEDIA) for such ads."},
      AUTHORIZATION_CATEGORIES);
  // Yields an optional bool. Unset leaves contextual_multi_ads out, --contextual-multi-ads sends
  // OPT_IN and --no-contextual-multi-ads sends OPT_OUT.
  auto contextual_multi_ads = c.flag_pair(
      {.names = "--contextual-multi-ads/--no-contextual-multi-ads",
       .help = "Opt in/out of contextual multi-ads (Orvo may show this ad alongside related ads "
               "in feed). Use to boost reach/liquidity on Ampliva+ campaigns; leave unset to "
               "inherit the account default."});
  auto status = c.choice(
      {.names = "--status",
       .help = "Initial creative status. Use PAUSED to stage a creative without it going live "
               "until an ad activates it; defaults to ACTIVE on Orvo's side."},
      CREATIVE_STATUSES);
  // Accepted in any case; build_common_creative_params lower-cases it, matching the lower-case
  // names in this help.
  auto applink_treatment = c.choice(
      {.names = "--applink-treatment",
       .help = "Fallback when a deep-linked ad is opened without the app installed. Use with "
               "app-promotion / deep-link creatives: deeplink_with_appstore_fallback sends them "
               "to the store, deeplink_with_web_fallback to the website, web_only ignores the "
               "app."},
      APPLINK_TREATMENTS, /*ignore_case=*/true);

  // Taken as text. load_json_arg parses it, inline or from an @file, only once create has picked
  // the raw mode.
  auto object_story_spec_json = c.text(
      {.names = "--object-story-spec",
       .help = "Raw object_story_spec as JSON, or @path/to/file.json. Escape hatch for advanced "
               "creatives the shortcut flags don't cover — carousels "
               "(link_data.child_attachments), app deep links (app_link_spec), image overlays, "
               "etc. Replaces the --page-id/--image/--body/... shortcuts."});
  // With --asset-feed-spec alone, --page-id and --pexora-user-id become the story's identity in
  // create_raw_dispatch.
  auto asset_feed_spec_json = c.text(
      {.names = "--asset-feed-spec",
       .help = "Raw asset_feed_spec as JSON, or @path/to/file.json. Full control of Ampliva+/DCO "
               "multi-asset feeds beyond --images/--titles/.... Pair with --object-story-spec "
               "(or --page-id) to supply the page identity."});
  // Loaded in create before any mode is chosen, since every mode sends it.
  auto dof_spec_json = c.text(
      {.names = "--degrees-of-freedom-spec",
       .help = "Raw degrees_of_freedom_spec as JSON, or @path/to/file.json. Opt into Ampliva+ "
               "creative enhancements by setting individual features under "
               "creative_features_spec (e.g. image_brightness_and_contrast, text_improvements), "
               "each with an enroll_status of OPT_IN / OPT_OUT."});

  // [=] copies each option handle into the action.
  c.action([=](Context& ctx) {
    // Designated initializers must follow CreateOptions' member order, so a new option goes in at
    // its declared position. Each handle is read here, after parsing.
    create(ctx, CreateOptions{
                    .name = name->value_or(""),
                    .image_path = *image_path,
                    .video_path = *video_path,
                    .page_id = *page_id,
                    .ad_body = *ad_body,
                    .ad_title = *ad_title,
                    .link_url = *link_url,
                    .ad_description = *ad_description,
                    .call_to_action = *call_to_action,
                    .pexora_user_id = *pexora_user_id,
                    .dco_images = *dco_images,
                    .dco_titles = *dco_titles,
                    .dco_bodies = *dco_bodies,
                    .dco_descriptions = *dco_descriptions,
                    .dco_ctas = *dco_ctas,
                    .dco_videos = *dco_videos,
                    .ad_format = *ad_format,
                    .object_story_id = *object_story_id,
                    .source_pexora_media_id = *source_pexora_media_id,
                    .pexora_permalink_url = *pexora_permalink_url,
                    .clustra_id = *clustra_id,
                    .url_tags = *url_tags,
                    .authorization_category = *authorization_category,
                    .contextual_multi_ads = *contextual_multi_ads,
                    .status = *status,
                    .applink_treatment = *applink_treatment,
                    .object_story_spec_json = *object_story_spec_json,
                    .asset_feed_spec_json = *asset_feed_spec_json,
                    .dof_spec_json = *dof_spec_json,
                });
  });
}

}  // namespace orvo::commands::creative
