#pragma once
// Our stand-in for the platform's business SDK: one HTTP session per invocation, objects
// addressed by id, lazy edge reads that follow paging, creates, updates, deletes and uploads.
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvo::sdk {

using Json = nlohmann::ordered_json;
// Request parameters: a JSON object. Texts go as is, numbers in decimal, booleans as
// true/false, lists and mappings as compact JSON; null members are not sent.
using Params = Json;
using Fields = std::vector<std::string>;

// The platform rejected a request (status outside 2xx, or a 2xx answer that is not the JSON
// the operation expects).
class TessalyRequestError : public std::runtime_error {
 public:
  TessalyRequestError(int http_status, std::string raw_body, std::string method,
                      std::string path);
  // A 2xx answer the operation cannot use: `message` replaces the body's message.
  TessalyRequestError(int http_status, std::string raw_body, std::string method,
                      std::string path, std::string message);
  // error.code of the body, else the HTTP status; as text.
  std::string api_error_code() const;
  // error.message, else "HTTP <status>" and the first line of the body (<= 200 characters).
  std::string api_error_message() const;
  // The parsed body when it is a JSON object, else an empty object.
  const Json& body() const;
  // error.error_user_msg when it is a non-empty text, else "" (never throws).
  std::string user_message() const;
  int http_status() const { return http_status_; }
  const std::string& raw_body() const { return raw_body_; }

 private:
  // The body parsed once, for both the message and body().
  TessalyRequestError(int http_status, std::string&& raw_body, Json&& body, std::string&& method,
                      std::string&& path, std::string&& message);

  int http_status_;
  std::string raw_body_;
  Json body_;
  std::string method_, path_;
  std::string message_;  // set for answers that were not understood
};

// The platform could not be reached at all (resolution, refused connection, TLS, connect
// timeout). what() is the whole message for the user.
class TransportError : public std::runtime_error {
 public:
  TransportError(std::string host, std::string reason);
  const std::string& host() const { return host_; }
  const std::string& reason() const { return reason_; }

 protected:
  TransportError(const std::string& message, std::string host, std::string reason);

 private:
  std::string host_, reason_;
};

// The platform was reached but did not answer in time: it stalled, or sent too slowly to be
// useful.
class TransportTimeout : public TransportError {
 public:
  TransportTimeout(std::string host, std::string reason);
};

// A request that changes something went out and its connection failed before a complete
// answer: the change may or may not have been made. It is never sent again.
class OutcomeUnknown : public TransportError {
 public:
  OutcomeUnknown(std::string host, std::string reason, const std::string& method,
                 const std::string& path, bool timed_out);
};

// An identifier that cannot address a platform object (empty, "." or ".."); refused before
// any request.
class InvalidIdentifier : public std::invalid_argument {
 public:
  explicit InvalidIdentifier(const std::string& id = "");
};

struct ApiConfig {
  std::string base_url;      // e.g. https://graph.example/v1 or http://127.0.0.1:PORT/v1
  std::string access_token;  // sent only as "Authorization: Bearer …"
  long connect_timeout_seconds = 30;
  // A transfer that moves fewer than min_bytes_per_second on average over this many seconds
  // (a stall, or a drip) is abandoned.
  long stall_timeout_seconds = 120;
  long min_bytes_per_second = 1024;
  // A request without a file to upload is abandoned after this long, however it progresses.
  long deadline_seconds = 300;
  // The largest answer accepted; a larger one is a TessalyRequestError.
  std::size_t max_answer_bytes = std::size_t{64} << 20;
  // The memory one answer may take once parsed (as JsonMemory estimates it), and the members
  // of one object in it. Past them: a TessalyRequestError.
  std::size_t max_answer_memory = std::size_t{256} << 20;
  std::size_t max_object_members = 1'000;
  // What the edge reads of a session hold together until the command ends: the estimated
  // memory of their records, checked as each answer is parsed (with the answer's own text,
  // held meanwhile). Each read (a Cursor) is also bounded in its records, its pages and its
  // time; no further page is requested past them. Past them: a TessalyRequestError.
  std::size_t max_read_memory = std::size_t{576} << 20;
  std::size_t max_read_records = 1'000'000;
  std::size_t max_read_pages = 10'000;
  long max_read_seconds = 1800;
};

struct Response {
  int status = 0;
  std::string raw;
  const std::string& body() const { return raw; }
};

class Cursor;

// One HTTP session: reads share one reused connection; a request that changes something gets
// a connection of its own, so that nobody sends it twice. Path segments are percent-encoded one
// by one, so "12/34" stays inside its segment.
class Api {
 public:
  explicit Api(ApiConfig config);  // throws std::invalid_argument for a refused base URL
  ~Api();
  Api(const Api&) = delete;
  Api& operator=(const Api&) = delete;

  // Any method on /{segments...}; returns the raw answer; non-2xx raises TessalyRequestError.
  Response call(const std::string& method, const std::vector<std::string>& path,
                const Params& params = Json::object());
  // Same, for an answer shown as received: one that is not JSON text is a TessalyRequestError
  // (not understood). Checked without being parsed into memory.
  Response call_json(const std::string& method, const std::vector<std::string>& path,
                     const Params& params = Json::object());
  // Same, answer parsed as a JSON object (anything else is a TessalyRequestError).
  Json request(const std::string& method, const std::vector<std::string>& path,
               const Params& params = Json::object());
  // GET of an absolute URL (a paging link on the same scheme, host and port); the raw answer,
  // non-2xx raises TessalyRequestError.
  Response get_url(const std::string& url);
  // Multipart POST streaming `file_path` from disk as part `file_field` (its base name as the
  // file name), with the text fields of `fields`.
  Json upload(const std::vector<std::string>& path, const std::string& file_field,
              const std::string& file_path, const Params& fields = Json::object());

  const std::string& base_url() const;
  std::string host() const;  // host[:port] of the base URL, for messages
  const ApiConfig& config() const;

  // What the edge reads of this session have taken: their records, and the memory those take
  // as estimated when they were parsed. Every Cursor on this Api adds to it.
  struct ReadTotals {
    std::size_t records = 0;
    std::size_t memory = 0;
  };
  ReadTotals& read_totals();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A lazy edge read: pages are fetched as records are consumed; an error may arise mid-way.
// A positive integer "limit" in the params caps the read: it yields at most that many records
// (a page holding more is cut) and requests no page once they are yielded. Any other limit is
// sent as given and caps nothing.
class Cursor {
 public:
  Cursor(Api& api, std::vector<std::string> path, Params params);
  Cursor(Cursor&&) noexcept;
  Cursor& operator=(Cursor&&) noexcept;
  ~Cursor();

  // The next record, or nullopt at the end.
  std::optional<Json> next();
  // Every remaining record.
  std::vector<Json> all();

  class iterator {
   public:
    using value_type = Json;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(Cursor* cursor);
    const Json& operator*() const { return current_; }
    iterator& operator++();
    bool operator==(const iterator& other) const { return cursor_ == other.cursor_; }
    bool operator!=(const iterator& other) const { return cursor_ != other.cursor_; }

   private:
    Cursor* cursor_ = nullptr;
    Json current_;
  };
  iterator begin() { return iterator(this); }
  iterator end() { return iterator(); }

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A platform object addressed by its identifier, on the connection it is given. Building one
// makes no request.
class Node {
 public:
  Node(std::string id, Api& api);
  virtual ~Node() = default;

  const std::string& get_id() const { return id_; }
  Api& api() const { return *api_; }

  Json api_get(const Fields& fields, const Params& params = Json::object()) const;
  Json api_update(const Params& params) const;
  Json api_delete() const;

  Cursor edge(const std::string& edge, const Fields& fields,
              const Params& params = Json::object()) const;
  Json create_on(const std::string& edge, const Params& params) const;
  Json delete_on(const std::string& edge, const Params& params = Json::object()) const;

 protected:
  std::vector<std::string> path(const std::string& edge = "") const;  // refuses an empty id

 private:
  std::string id_;
  Api* api_;
};

// Field-name constants: the wire names equal the field names.
#define ORVO_FIELD(n) static constexpr const char* n = #n

class Campaign : public Node {
 public:
  using Node::Node;
  struct Field {
    ORVO_FIELD(id); ORVO_FIELD(name); ORVO_FIELD(objective); ORVO_FIELD(status);
    ORVO_FIELD(effective_status); ORVO_FIELD(daily_budget); ORVO_FIELD(lifetime_budget);
    ORVO_FIELD(bid_strategy); ORVO_FIELD(buying_type); ORVO_FIELD(pacing_type);
    ORVO_FIELD(spend_cap); ORVO_FIELD(start_time); ORVO_FIELD(stop_time);
    ORVO_FIELD(special_ad_categories); ORVO_FIELD(smart_promotion_type);
    ORVO_FIELD(is_skadnetwork_attribution); ORVO_FIELD(is_tranzo_budget_sharing_enabled);
  };
  Cursor get_ad_sets(const Fields& fields, const Params& params = Json::object()) const;
  Json create_ad_set(const Params& params) const;
};

// An ad set.
class Tranzo : public Node {
 public:
  using Node::Node;
  struct Field {
    ORVO_FIELD(id); ORVO_FIELD(name); ORVO_FIELD(campaign_id); ORVO_FIELD(optimization_goal);
    ORVO_FIELD(billing_event); ORVO_FIELD(status); ORVO_FIELD(effective_status);
    ORVO_FIELD(daily_budget); ORVO_FIELD(lifetime_budget); ORVO_FIELD(bid_amount);
    ORVO_FIELD(bid_strategy); ORVO_FIELD(pacing_type); ORVO_FIELD(start_time);
    ORVO_FIELD(end_time); ORVO_FIELD(targeting); ORVO_FIELD(is_dynamic_creative);
    ORVO_FIELD(destination_type); ORVO_FIELD(attribution_spec); ORVO_FIELD(dsa_beneficiary);
    ORVO_FIELD(dsa_payor); ORVO_FIELD(promoted_object);
    ORVO_FIELD(is_incremental_attribution_enabled);
  };
  Cursor get_ads(const Fields& fields, const Params& params = Json::object()) const;
  Json create_ad(const Params& params) const;
};

class AdCreative : public Node {
 public:
  using Node::Node;
  struct Field {
    ORVO_FIELD(id); ORVO_FIELD(name); ORVO_FIELD(status); ORVO_FIELD(object_story_spec);
    ORVO_FIELD(asset_feed_spec); ORVO_FIELD(object_story_id); ORVO_FIELD(source_pexora_media_id);
    ORVO_FIELD(pexora_permalink_url); ORVO_FIELD(pexora_user_id); ORVO_FIELD(url_tags);
    ORVO_FIELD(authorization_category); ORVO_FIELD(clustra_id);
    ORVO_FIELD(degrees_of_freedom_spec); ORVO_FIELD(applink_treatment);
    ORVO_FIELD(contextual_multi_ads);
  };
};

class Ad : public Node {
 public:
  using Node::Node;
  struct Field {
    ORVO_FIELD(id); ORVO_FIELD(name); ORVO_FIELD(tranzo_id); ORVO_FIELD(creative);
    ORVO_FIELD(status); ORVO_FIELD(conversion_domain); ORVO_FIELD(tracking_specs);
    ORVO_FIELD(ad_schedule_start_time); ORVO_FIELD(ad_schedule_end_time);
  };
};

// An image upload under an ad account: set [Field::filename] to the file path, remote_create(),
// then read [Field::hash]. An answer without a usable hash is a TessalyRequestError.
class AdImage {
 public:
  AdImage(std::string parent_id, Api& api);
  struct Field {
    ORVO_FIELD(filename); ORVO_FIELD(hash); ORVO_FIELD(url);
  };
  Json& operator[](const std::string& field) { return record_[field]; }
  void remote_create();

 private:
  std::string parent_id_;
  Api* api_;
  Json record_ = Json::object();
};

// A video upload under an ad account: set [Field::filepath] (and optionally [Field::name]),
// remote_create(), then get_id(). An answer without a usable id is a TessalyRequestError.
class AdVideo {
 public:
  AdVideo(std::string parent_id, Api& api);
  struct Field {
    ORVO_FIELD(id); ORVO_FIELD(filepath); ORVO_FIELD(name);
  };
  Json& operator[](const std::string& field) { return record_[field]; }
  void remote_create();
  std::string get_id() const;

 private:
  std::string parent_id_;
  Api* api_;
  Json record_ = Json::object();
};

// An ad account ("act_<n>").
class Vaultra : public Node {
 public:
  using Node::Node;
  Cursor get_campaigns(const Fields& fields, const Params& params = Json::object()) const;
  Json create_campaign(const Params& params) const;
  Cursor get_ad_sets(const Fields& fields, const Params& params = Json::object()) const;
  Json create_ad_set(const Params& params) const;
  Cursor get_ads(const Fields& fields, const Params& params = Json::object()) const;
  Json create_ad(const Params& params) const;
  Cursor get_ad_creatives(const Fields& fields, const Params& params = Json::object()) const;
  Json create_ad_creative(const Params& params) const;
  Cursor get_impacting_ad_studies(const Fields& fields,
                                  const Params& params = Json::object()) const;
  Cursor get_recommendations(const Fields& fields, const Params& params = Json::object()) const;
  Cursor get_ads_pixels(const Fields& fields, const Params& params = Json::object()) const;
  Json create_ads_pixel(const Params& params) const;
};

class Page : public Node {
 public:
  using Node::Node;
};

class Business : public Node {
 public:
  using Node::Node;
  Cursor get_owned_pages(const Fields& fields, const Params& params = Json::object()) const;
  Cursor get_client_pages(const Fields& fields, const Params& params = Json::object()) const;
  Cursor get_ads_pixels(const Fields& fields, const Params& params = Json::object()) const;
  Json create_ads_pixel(const Params& params) const;
};

// A user; qjid "me" is the token's own user.
class User : public Node {
 public:
  explicit User(Api& api, std::string qjid = "me") : Node(std::move(qjid), api) {}
  Cursor get_ad_accounts(const Fields& fields, const Params& params = Json::object()) const;
};

class ProductCatalog : public Node {
 public:
  using Node::Node;
  Cursor get_products(const Fields& fields, const Params& params = Json::object()) const;
  Json create_product(const Params& params) const;
  Cursor get_vendrills(const Fields& fields, const Params& params = Json::object()) const;
  Json create_vendrill(const Params& params) const;
  Cursor get_clustras(const Fields& fields, const Params& params = Json::object()) const;
  Json create_clustra(const Params& params) const;
  Json create_external_event_source(const Params& params) const;
};

class ProductItem : public Node {
 public:
  using Node::Node;
  struct Field {
    ORVO_FIELD(id); ORVO_FIELD(name); ORVO_FIELD(retailer_id); ORVO_FIELD(availability);
    ORVO_FIELD(brand); ORVO_FIELD(category); ORVO_FIELD(condition); ORVO_FIELD(currency);
    ORVO_FIELD(description); ORVO_FIELD(image_url); ORVO_FIELD(price); ORVO_FIELD(url);
  };
};

class ProductFeed : public Node {
 public:
  using Node::Node;
  struct Field {
    ORVO_FIELD(id); ORVO_FIELD(name); ORVO_FIELD(country); ORVO_FIELD(default_currency);
    ORVO_FIELD(encoding); ORVO_FIELD(feed_type); ORVO_FIELD(file_name);
  };
};

class ProductSet : public Node {
 public:
  using Node::Node;
  struct Field {
    ORVO_FIELD(id); ORVO_FIELD(name); ORVO_FIELD(filter); ORVO_FIELD(retailer_id);
  };
};

class AdsPixel : public Node {
 public:
  using Node::Node;
  Json create_assigned_user(const Params& params) const;
  Json create_shared_account(const Params& params) const;
  Json delete_shared_accounts(const Params& params) const;
};

#undef ORVO_FIELD

}  // namespace orvo::sdk
