/*
 * Implements the object layer over Api. A Node turns its id and an optional edge name into path
 * segments, and its reads, updates, creates and deletes go through Api::request, while edge reads
 * go through a Cursor. Calls that change something pass their answer through confirmed, so an
 * explicit success:false becomes a TessalyRequestError. The named classes are thin wrappers that
 * bind each method to one edge name. AdImage and AdVideo hold a JSON record: the caller fills in
 * the file path, and remote_create uploads the file with Api::upload and writes the returned hash,
 * url or id back into the same record.
 */
#include <filesystem>
#include <utility>

#include "sdk/detail.hpp"
#include "sdk/sdk.hpp"

namespace orvo::sdk {
namespace {

// Fields are joined with commas, e.g. {"id","name"} becomes fields=id,name, and no fields sends no
// fields member. Params are copied afterwards, so a "fields" member in params replaces the joined
// one; params that are not an object are ignored.
Params with_fields(const Fields& fields, const Params& params) {
  Params out = Json::object();
  if (!fields.empty()) {
    std::string joined;
    for (const auto& field : fields) joined += (joined.empty() ? "" : ",") + field;
    out["fields"] = joined;
  }
  if (params.is_object())
    for (auto it = params.begin(); it != params.end(); ++it) out[it.key()] = it.value();
  return out;
}

// An explicit {"success": false} in a 2xx answer is a refusal, not a success (a create's too).
Json confirmed(Json answer, const std::string& method, const std::vector<std::string>& path) {
  // Only a boolean false counts: a missing member, true, or the text "false" passes. The refusal
  // is reported as status 200, with the answer's own JSON as the body.
  auto it = answer.find("success");
  if (it != answer.end() && it->is_boolean() && !it->get<bool>())
    throw detail::not_understood(200, answer.dump(), method, detail::readable_path(path),
                                 "the platform did not confirm the change");
  return answer;
}

// A non-empty text (or a number, written in decimal), else nothing.
std::optional<std::string> text_of(const Json& value) {
  // For example, an id of 1234 becomes "1234"; an empty string, a float, a boolean or null give
  // nullopt.
  if (value.is_string() && !value.get_ref<const std::string&>().empty())
    return value.get<std::string>();
  if (value.is_number_integer() || value.is_number_unsigned()) return value.dump();
  return std::nullopt;
}

std::string required_path(Json& record, const char* field, const char* what) {
  // operator[] on a missing field inserts null into the record, and that null then fails the check
  // below.
  const Json& value = record[field];
  if (!value.is_string() || value.get_ref<const std::string&>().empty())
    throw std::invalid_argument(std::string(what) + " needs a file path");
  return value.get<std::string>();
}

}  // namespace

Node::Node(std::string id, Api& api) : id_(std::move(id)), api_(&api) {}

std::vector<std::string> Node::path(const std::string& edge) const {
  // The id is checked before any request is made, so an empty id never reaches the platform.
  if (id_.empty()) throw InvalidIdentifier();
  if (edge.empty()) return {id_};
  return {id_, edge};
}

Json Node::api_get(const Fields& fields, const Params& params) const {
  // The path is computed once, so the request and any refusal message name the same segments.
  auto where = path();
  return api().request("GET", where, with_fields(fields, params));
}

Json Node::api_update(const Params& params) const {
  auto where = path();
  return confirmed(api().request("POST", where, params), "POST", where);
}

Json Node::api_delete() const {
  auto where = path();
  return confirmed(api().request("DELETE", where), "DELETE", where);
}

Cursor Node::edge(const std::string& edge, const Fields& fields, const Params& params) const {
  auto where = path(edge);
  // No request is made here; the merged fields and params go to the Cursor, which fetches pages
  // lazily as records are consumed.
  return Cursor(api(), std::move(where), with_fields(fields, params));
}

Json Node::create_on(const std::string& edge, const Params& params) const {
  auto where = path(edge);
  return confirmed(api().request("POST", where, params), "POST", where);
}

Json Node::delete_on(const std::string& edge, const Params& params) const {
  auto where = path(edge);
  return confirmed(api().request("DELETE", where, params), "DELETE", where);
}

// --- named objects ---------------------------------------------------------------------------

Cursor Campaign::get_ad_sets(const Fields& f, const Params& p) const { return edge("adsets", f, p); }
Json Campaign::create_ad_set(const Params& p) const { return create_on("adsets", p); }

Cursor Tranzo::get_ads(const Fields& f, const Params& p) const { return edge("ads", f, p); }
Json Tranzo::create_ad(const Params& p) const { return create_on("ads", p); }

Cursor Vaultra::get_campaigns(const Fields& f, const Params& p) const {
  return edge("campaigns", f, p);
}
Json Vaultra::create_campaign(const Params& p) const { return create_on("campaigns", p); }
Cursor Vaultra::get_ad_sets(const Fields& f, const Params& p) const { return edge("adsets", f, p); }
Json Vaultra::create_ad_set(const Params& p) const { return create_on("adsets", p); }
Cursor Vaultra::get_ads(const Fields& f, const Params& p) const { return edge("ads", f, p); }
Json Vaultra::create_ad(const Params& p) const { return create_on("ads", p); }
Cursor Vaultra::get_ad_creatives(const Fields& f, const Params& p) const {
  return edge("adcreatives", f, p);
}
Json Vaultra::create_ad_creative(const Params& p) const { return create_on("adcreatives", p); }
Cursor Vaultra::get_impacting_ad_studies(const Fields& f, const Params& p) const {
  return edge("impacting_ad_studies", f, p);
}
Cursor Vaultra::get_recommendations(const Fields& f, const Params& p) const {
  return edge("recommendations", f, p);
}
Cursor Vaultra::get_ads_pixels(const Fields& f, const Params& p) const {
  return edge("adspixels", f, p);
}
Json Vaultra::create_ads_pixel(const Params& p) const { return create_on("adspixels", p); }

Cursor Business::get_owned_pages(const Fields& f, const Params& p) const {
  return edge("owned_pages", f, p);
}
Cursor Business::get_client_pages(const Fields& f, const Params& p) const {
  return edge("client_pages", f, p);
}
Cursor Business::get_ads_pixels(const Fields& f, const Params& p) const {
  return edge("adspixels", f, p);
}
Json Business::create_ads_pixel(const Params& p) const { return create_on("adspixels", p); }

Cursor User::get_ad_accounts(const Fields& f, const Params& p) const {
  return edge("adaccounts", f, p);
}

Cursor ProductCatalog::get_products(const Fields& f, const Params& p) const {
  return edge("products", f, p);
}
Json ProductCatalog::create_product(const Params& p) const { return create_on("products", p); }
// get_vendrills and create_vendrill use the product_feeds edge, and the clustra methods below use
// product_sets, so these method names differ from the edge names.
Cursor ProductCatalog::get_vendrills(const Fields& f, const Params& p) const {
  return edge("product_feeds", f, p);
}
Json ProductCatalog::create_vendrill(const Params& p) const {
  return create_on("product_feeds", p);
}
Cursor ProductCatalog::get_clustras(const Fields& f, const Params& p) const {
  return edge("product_sets", f, p);
}
Json ProductCatalog::create_clustra(const Params& p) const { return create_on("product_sets", p); }
Json ProductCatalog::create_external_event_source(const Params& p) const {
  return create_on("external_event_sources", p);
}

Json AdsPixel::create_assigned_user(const Params& p) const {
  return create_on("assigned_users", p);
}
Json AdsPixel::create_shared_account(const Params& p) const {
  return create_on("shared_accounts", p);
}
Json AdsPixel::delete_shared_accounts(const Params& p) const {
  return delete_on("shared_accounts", p);
}

// --- uploads ---------------------------------------------------------------------------------

AdImage::AdImage(std::string parent_id, Api& api) : parent_id_(std::move(parent_id)), api_(&api) {}

void AdImage::remote_create() {
  // Checked before the file path is read, so an empty parent id fails with InvalidIdentifier even
  // when no file was set.
  if (parent_id_.empty()) throw InvalidIdentifier();
  std::string file = required_path(record_, Field::filename, "an image upload");
  std::vector<std::string> where{parent_id_, "adimages"};
  Json answer = api_->upload(where, "filename", file);

  // {"images": {"<file name>": {"hash": …, "url": …}}}
  const Json* entry = nullptr;
  auto images = answer.find("images");
  if (images != answer.end() && images->is_object() && !images->empty()) {
    // The answer is keyed by file name: for "/tmp/x/banner.png" the entry under "banner.png" is
    // taken, and when no key matches, the first entry is used instead.
    std::string name = std::filesystem::path(file).filename().string();
    auto named = images->find(name);
    entry = named != images->end() ? &*named : &images->front();
  }
  std::optional<std::string> hash;
  // entry is null only when images is missing, empty or not an object; hash then stays empty and
  // the upload is reported as not understood.
  if (entry && entry->is_object() && entry->contains("hash")) hash = text_of((*entry)["hash"]);
  if (!hash)
    throw detail::not_understood(200, answer.dump(), "POST", detail::readable_path(where),
                                 "the upload answer holds no image hash");
  // A hash exists only when entry was found, so entry is non-null at the url check; the url is
  // copied only when it is text.
  record_[Field::hash] = *hash;
  if (entry->contains("url") && (*entry)["url"].is_string()) record_[Field::url] = (*entry)["url"];
}

AdVideo::AdVideo(std::string parent_id, Api& api) : parent_id_(std::move(parent_id)), api_(&api) {}

void AdVideo::remote_create() {
  if (parent_id_.empty()) throw InvalidIdentifier();
  std::string file = required_path(record_, Field::filepath, "a video upload");
  Params fields = Json::object();
  // The name is sent only when it is present and not null; contains() runs first, so operator[]
  // never adds a null name to the record.
  if (record_.contains(Field::name) && !record_[Field::name].is_null())
    fields["name"] = record_[Field::name];
  std::vector<std::string> where{parent_id_, "advideos"};
  Json answer = api_->upload(where, "source", file, fields);
  std::optional<std::string> id;
  // Both a non-empty text id and an integer id are accepted; an integer such as 987 is stored as
  // "987".
  if (answer.contains("id")) id = text_of(answer["id"]);
  if (!id)
    throw detail::not_understood(200, answer.dump(), "POST", detail::readable_path(where),
                                 "the upload answer holds no video id");
  record_[Field::id] = *id;
}

std::string AdVideo::get_id() const {
  // find is used because operator[] is not const and would insert the member; a missing id, or one
  // that is neither non-empty text nor an integer, gives "".
  auto it = record_.find(Field::id);
  if (it == record_.end()) return "";
  return text_of(*it).value_or("");
}

}  // namespace orvo::sdk
