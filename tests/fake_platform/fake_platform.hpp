#pragma once
// A small stateful fake of the platform's web API on 127.0.0.1 (ephemeral port), for tests.
// Objects and edges live in memory; every request is logged for assertions.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvo::fake {

using Json = nlohmann::ordered_json;

struct UploadedFile {
  std::string field;     // multipart part name ("filename", "source")
  std::string filename;  // the file name the client sent
  std::size_t size = 0;
  std::string content;   // the bytes received (tests compare them byte for byte)
};

struct LoggedRequest {
  std::string method;  // "GET", "POST", "DELETE"
  std::string path;    // decoded path below the API version, e.g. "/act_1/campaigns"
  std::string target;  // the raw request target as received, query included
  // Query parameters (GET, DELETE) or form / multipart text fields (POST), decoded, in the
  // order received; every value is the text that went over the wire.
  Json params = Json::object();
  std::vector<UploadedFile> files;
  std::map<std::string, std::string> headers;  // names in lower case
  std::size_t connection = 0;                  // which TCP connection carried it (1, 2, ...)
};

class FakePlatform {
 public:
  explicit FakePlatform(std::string access_token = "test-token");
  // Listens on a given port of 127.0.0.1 (0: any free one).
  FakePlatform(std::string access_token, int port);
  ~FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // "http://127.0.0.1:<port>/v1"
  std::string base_url() const;
  const std::string& access_token() const;

  // --- state -------------------------------------------------------------------------
  // Creates or replaces an object. `fields` is what a read returns (the "id" member is set).
  void put_object(const std::string& id, Json fields);
  // Appends an existing object to an edge of a parent (edge reads list objects in this order).
  void add_to_edge(const std::string& parent_id, const std::string& edge,
                   const std::string& child_id);
  // Loads {"objects": {"<id>": {...}}, "edges": {"<parent>/<edge>": ["<id>", ...]}}; throws
  // std::runtime_error for a seed of another shape.
  void seed(const Json& data);
  // Creates an object with a fresh decimal id, appends it to the parent's edge, returns its id.
  std::string add_child(const std::string& parent_id, const std::string& edge, Json fields);
  // The stored object, if any.
  std::optional<Json> object(const std::string& id) const;
  // The ids on an edge, in order.
  std::vector<std::string> edge_ids(const std::string& parent_id, const std::string& edge) const;

  // --- paging ----------------------------------------------------------------------------
  // The largest page served (0: none), as a real platform caps its pages whatever the limit.
  // Pages are `limit` records long, 25 without a limit or for one below 1.
  void set_max_page(std::size_t records);

  // --- canned answers ------------------------------------------------------------------
  // The next request with this method and path (e.g. "/act_1/campaigns") fails once with
  // `status` and the JSON body. Queued failures for one route are used in order. With `after`,
  // that many matching requests are served normally first (a failure on page 2 of a read).
  void fail_next(const std::string& method, const std::string& path, int status, Json body,
                 std::size_t after = 0);
  // Likewise with a raw body (HTML, empty, broken JSON) and its content type.
  void fail_next_raw(const std::string& method, const std::string& path, int status,
                     std::string body, std::string content_type = "text/html");
  // Every request with this method and path gets this answer until cleared.
  void serve_raw(const std::string& method, const std::string& path, int status,
                 std::string body, std::string content_type = "application/json");
  void clear_canned();

  // --- observation -------------------------------------------------------------------
  std::vector<LoggedRequest> requests() const;
  void clear_log();
  std::size_t connections() const;  // TCP connections accepted so far

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A standard platform error body: {"error":{"message":…,"type":"OAuthException","code":…}}
// plus error_user_msg when given.
Json error_body(int code, const std::string& message, const std::string& user_message = "");

}  // namespace orvo::fake
