#include "fake_platform/fake_platform.hpp"

#include <httplib.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace orvo::fake {
namespace {

// Content type of every JSON answer, and of the one-shot answers queued by fail_next.
const char* const kJson = "application/json; charset=UTF-8";

// The connection the current worker thread is serving (set per accepted connection).
thread_local std::size_t t_connection = 0;

// httplib has no accept hook: every accepted connection becomes one task of the pool.
class CountingPool : public httplib::ThreadPool {
 public:
  // counter is the Impl's connections count, shared with every pool this server makes.
  CountingPool(std::size_t threads, std::atomic<std::size_t>& counter)
      : httplib::ThreadPool(threads), counter_(counter) {}
  // Called once per accepted connection; the number is taken before the task runs, so all requests
  // served on one keep-alive connection report the same number.
  void enqueue(std::function<void()> fn) override {
    std::size_t number = ++counter_;
    httplib::ThreadPool::enqueue([number, fn = std::move(fn)] {
      t_connection = number;
      fn();
      // Reset so a pooled thread reports no connection while idle.
      t_connection = 0;
    });
  }

 private:
  // Refers to the counter owned by the Impl.
  std::atomic<std::size_t>& counter_;
};

// Returns -1 for a non-hex character so decode can leave a malformed escape untouched.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes text; a '%' not followed by two hex digits is kept as is, so "%4" stays "%4" and
// "%41" becomes "A". plus_is_space is true for queries and form bodies and false for path
// segments, where '+' is literal.
std::string decode(const std::string& text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // i + 2 < size guarantees two characters follow the '%'.
    if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// Always returns at least one part: "" gives one empty part, and "a&&b" gives "a", "" and "b".
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (true) {
    std::size_t end = text.find(separator, pos);
    parts.push_back(text.substr(pos, end - pos));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return parts;
}

// key=value pairs of a query or a form body, decoded, in order.
void parse_pairs(const std::string& text, Json& into) {
  // An empty query or body adds nothing.
  if (text.empty()) return;
  for (const auto& pair : split(text, '&')) {
    // Empty pairs, as from "a=1&&b=2" or a trailing '&', are skipped.
    if (pair.empty()) continue;
    std::size_t eq = pair.find('=');
    std::string key = decode(pair.substr(0, eq), true);
    // A key with no '=' gets an empty value.
    std::string value = eq == std::string::npos ? "" : decode(pair.substr(eq + 1), true);
    // A repeated key keeps its last value.
    into[key] = value;
  }
}

// Top-level names of a fields list: "a,b{c,d},e" gives a, b, e.
std::vector<std::string> field_names(const std::string& list) {
  // Commas split names only at brace depth zero, so "a,b{c,d},e" gives the pieces "a", "b{c,d}"
  // and "e"; flush then cuts each piece at its first brace and trims spaces.
  std::vector<std::string> names;
  std::string current;
  int depth = 0;
  auto flush = [&] {
    std::size_t brace = current.find('{');
    std::string name = current.substr(0, brace);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    std::size_t start = name.find_first_not_of(" \t");
    if (start != std::string::npos) names.push_back(name.substr(start));
    current.clear();
  };
  for (char c : list) {
    if (c == '{') ++depth;
    if (c == '}') --depth;
    // depth <= 0 rather than == 0 keeps splitting after an unmatched '}'.
    if (c == ',' && depth <= 0) {
      flush();
    } else {
      current += c;
    }
  }
  // Adds the last name, which has no comma after it.
  flush();
  return names;
}

// Returns the hash as 16 lower-case hex digits; the same bytes always give the same hash, so
// uploading an image twice gives the same url.
std::string digest(const std::string& content) {
  std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a
  for (unsigned char c : content) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  char text[17];
  // 17 chars hold the 16 digits and the terminator.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Lower-cases ASCII letters only, byte by byte.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Builds a platform-style error body; error_user_msg is added only when user_message is non-empty,
// so the client's second error line appears only then.
Json error_body(int code, const std::string& message, const std::string& user_message) {
  Json error = {{"message", message}, {"type", "OAuthException"}, {"code", code}};
  if (!user_message.empty()) error["error_user_msg"] = user_message;
  return Json{{"error", error}};
}

// All server state and logic; FakePlatform forwards to it through impl_.
struct FakePlatform::Impl {
  // A canned answer sent instead of normal handling.
  struct Canned {
    int status;
    std::string body;
    std::string content_type;
    std::size_t after = 0;  // matching requests still served normally before this one
  };
  using Route = std::pair<std::string, std::string>;

  // Requests must carry "Bearer " followed by this token in Authorization, or get 401.
  std::string token;
  httplib::Server server;
  std::thread thread;
  int port = 0;
  // Base URL clients use, ending in /v1; also the prefix of image urls.
  std::string base;
  // Count of accepted connections, incremented by CountingPool.
  std::atomic<std::size_t> connections{0};

  // Guards every member declared below it.
  mutable std::mutex mutex;
  // Stored objects by id, each holding its own "id" field.
  std::map<std::string, Json> objects;
  // Parent id, then edge name, then child ids in the order added; read_edge pages through this
  // order.
  std::map<std::string, std::map<std::string, std::vector<std::string>>> edges;
  // Next candidate for a generated id.
  unsigned long long next_id = 100000001ULL;
  // One-shot answers per (method, decoded path), served front first.
  std::map<Route, std::deque<Canned>> once;
  // Standing answers per route, served every time until clear_canned.
  std::map<Route, Canned> always;
  // Every request received, in arrival order, including rejected ones.
  std::vector<LoggedRequest> log;
  // Upper bound on records per page; 0 means no bound.
  std::size_t max_page = 0;

  // --- state helpers (mutex held) ------------------------------------------------------------
  bool exists(const std::string& id) const { return objects.count(id) || edges.count(id); }

  // Skips any number already in use by put_object, add_to_edge or seed, so generated ids never
  // collide with them.
  std::string fresh_id() {
    std::string id;
    do id = std::to_string(next_id++);
    while (objects.count(id) || edges.count(id));
    return id;
  }

  // Form values arrive as text; mappings and lists are stored as the structures they encode.
  static Json stored(const Json& value) {
    // Only strings that start with '{' or '[' are parsed; "[x" fails to parse and is stored as the
    // text, while a valid JSON object string becomes an object.
    if (!value.is_string()) return value;
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty() || (text.front() != '{' && text.front() != '[')) return value;
    Json parsed = Json::parse(text, nullptr, false);
    return parsed.is_discarded() ? value : parsed;
  }

  // Creates an object with a fresh id under parent's edge; any "id" among the fields is ignored,
  // and text values are converted by stored.
  std::string create(const std::string& parent, const std::string& edge, Json fields) {
    std::string id = fresh_id();
    Json object = Json::object();
    object["id"] = id;
    if (fields.is_object())
      for (auto it = fields.begin(); it != fields.end(); ++it)
        if (it.key() != "id") object[it.key()] = stored(it.value());
    objects[id] = std::move(object);
    // Appending keeps edges in creation order, so the newest child is last.
    edges[parent][edge].push_back(id);
    return id;
  }

  // Without a text "fields" parameter the whole object is returned; otherwise only the listed
  // top-level names it has, plus its id.
  static Json filtered(const Json& object, const Json& params) {
    auto fields = params.find("fields");
    if (fields == params.end() || !fields->is_string()) return object;
    Json out = Json::object();
    for (const auto& name : field_names(fields->get<std::string>()))
      if (object.contains(name)) out[name] = object[name];
    // The id is kept even when the fields list omits it.
    if (!out.contains("id") && object.contains("id")) out["id"] = object["id"];
    return out;
  }

  // --- the protocol ----------------------------------------------------------------------------
  struct Answer {
    // Defaults describe a JSON 200 answer.
    int status = 200;
    std::string body;
    std::string content_type = kJson;
  };

  // Serializes body into a JSON answer with the given status.
  static Answer json(int status, const Json& body) { return {status, body.dump(), kJson}; }

  // Error 100 with the method lower-cased in the message; used for unknown ids, empty path
  // segments and unhandled methods.
  static Answer unsupported(const std::string& method, const std::string& id) {
    return json(400, error_body(100, "Unsupported " + lower(method) +
                                         " request. Object with ID '" + id +
                                         "' does not exist, cannot be loaded due to missing "
                                         "permissions, or does not support this operation."));
  }

  // Answers a GET on parent/edge with one page of children. The page starts at the index in the
  // "after" cursor and holds at most limit records; a next link is added while records remain.
  Answer read_edge(const LoggedRequest& request, const std::string& raw_path,
                   const std::string& raw_query, const std::string& parent,
                   const std::string& edge) {
    // Default page size when no valid positive limit is given.
    std::size_t limit = 25;
    if (request.params.contains("limit")) {
      const std::string text = request.params["limit"].get<std::string>();
      long long value = 0;
      // The whole text must be a decimal integer; "5x" or "" is answered with 400.
      auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (ec != std::errc() || ptr != text.data() + text.size())
        return json(400, error_body(100, "(#100) Invalid parameter limit: " + text));
      // Zero or a negative limit keeps the default of 25 rather than returning an empty page.
      if (value > 0) limit = static_cast<std::size_t>(value);
    }
    // Example: a limit of 5 with max_page 2 gives pages of 2.
    if (max_page > 0) limit = std::min(limit, max_page);
    std::size_t start = 0;
    // Cursors have the form "c" followed by the start index, as written below.
    if (request.params.contains("after")) {
      const std::string text = request.params["after"].get<std::string>();
      unsigned long long value = 0;
      // At least one character must follow the 'c'; anything else is treated as a parse failure.
      auto [ptr, ec] = text.size() > 1 && text[0] == 'c'
                           ? std::from_chars(text.data() + 1, text.data() + text.size(), value)
                           : std::from_chars_result{text.data(), std::errc::invalid_argument};
      if (ec != std::errc() || ptr != text.data() + text.size())
        return json(400, error_body(100, "(#100) Invalid cursor: " + text));
      start = static_cast<std::size_t>(value);
    }
    static const std::vector<std::string> none;
    // Points at the stored list, or at an empty one for an unknown parent or edge.
    const std::vector<std::string>* listed = &none;  // not copied: an edge may be long
    if (auto p = edges.find(parent); p != edges.end())
      if (auto e = p->second.find(edge); e != p->second.end()) listed = &e->second;
    const std::vector<std::string>& ids = *listed;
    // A cursor past the end gives an empty page.
    start = std::min(start, ids.size());
    // Example: 3 ids, limit 2, start 0 gives end 2; the next page, after=c2, gives end 3.
    std::size_t end = std::min(ids.size(), start + std::min(limit, ids.size() - start));

    Json data = Json::array();
    for (std::size_t i = start; i < end; ++i)
      if (auto it = objects.find(ids[i]); it != objects.end())
        data.push_back(filtered(it->second, request.params));
    Json page = {{"data", data}};
    // An empty page carries no paging, so a client following next links stops there.
    if (end > start) {
      Json paging = {{"cursors",
                      {{"before", "c" + std::to_string(start)},
                       {"after", "c" + std::to_string(end)}}}};
      // The next link appears only while ids remain past this page.
      if (end < ids.size()) {
        std::string query;
        // Keeps the other query pairs in their raw encoding and drops any old "after", so the next
        // link repeats the same fields and limit.
        for (const auto& pair : split(raw_query, '&')) {
          if (pair.empty() || decode(pair.substr(0, pair.find('=')), true) == "after") continue;
          query += pair + "&";
        }
        query += "after=c" + std::to_string(end);
        // The link is absolute, the way a client would receive one from the platform.
        paging["next"] = "http://127.0.0.1:" + std::to_string(port) + raw_path + "?" + query;
      }
      page["paging"] = paging;
    }
    return json(200, page);
  }

  // Each multipart file in the "filename" field becomes an image object on parent's adimages edge;
  // the answer maps each file name to its hash and url.
  Answer upload_image(const LoggedRequest& request, const std::string& parent) {
    Json images = Json::object();
    for (const auto& file : request.files) {
      if (file.field != "filename") continue;
      std::string hash = digest(file.content);
      std::string url = base + "/images/" + hash;
      create(parent, "adimages", {{"hash", hash}, {"url", url}, {"name", file.filename}});
      images[file.filename] = {{"hash", hash}, {"url", url}};
    }
    // A request with no such part is refused.
    if (images.empty())
      return json(400, error_body(100, "(#100) The image file is missing (part 'filename')"));
    return json(200, {{"images", images}});
  }

  // Only the first "source" file is used; its name comes from the "name" form field, else the file
  // name, and its size is the byte count received.
  Answer upload_video(const LoggedRequest& request, const std::string& parent) {
    for (const auto& file : request.files) {
      if (file.field != "source") continue;
      Json fields = {{"name", request.params.value("name", file.filename)},
                     {"size", file.size}};
      return json(200, {{"id", create(parent, "advideos", fields)}});
    }
    return json(400, error_body(100, "(#100) The video file is missing (part 'source')"));
  }

  // Dispatches a /v1/ request, already checked for auth and canned answers: one segment addresses
  // an object, two address an edge of it.
  Answer route(const LoggedRequest& request, const std::vector<std::string>& segments,
               const std::string& raw_path, const std::string& raw_query) {
    const std::string& method = request.method;
    // An empty segment, as from "/v1//x" or a trailing slash, is answered as unsupported with an
    // empty id.
    for (const auto& segment : segments)
      if (segment.empty()) return unsupported(method, "");
    if (segments.empty() || segments.size() > 2)
      return json(400, error_body(100, "Unknown path components: " + request.path));
    const std::string& id = segments[0];
    // An id counts as existing if it is a stored object or the parent of any edge.
    if (!exists(id)) return unsupported(method, id);

    if (segments.size() == 1) {
      if (method == "GET") {
        auto it = objects.find(id);
        // An id known only as an edge parent reads back as just its id.
        if (it == objects.end()) return json(200, {{"id", id}});
        return json(200, filtered(it->second, request.params));
      }
      if (method == "POST") {
        // Merges the form parameters into the object, creating it if the id was known only as an
        // edge parent.
        Json& object = objects[id];
        if (!object.is_object()) object = {{"id", id}};
        for (auto it = request.params.begin(); it != request.params.end(); ++it)
          if (it.key() != "id") object[it.key()] = stored(it.value());
        return json(200, {{"success", true}});
      }
      if (method == "DELETE") {
        // Only the object is removed; edge lists still hold its id, which read_edge then skips.
        objects.erase(id);
        return json(200, {{"success", true}});
      }
      return unsupported(method, id);
    }

    const std::string& edge = segments[1];
    // Reads of an edge never need the edge to exist: an unknown one reads as empty.
    if (method == "GET") return read_edge(request, raw_path, raw_query, id, edge);
    if (method == "POST") {
      if (edge == "adimages") return upload_image(request, id);
      if (edge == "advideos") return upload_video(request, id);
      // Any other edge gets a new child built from the form parameters.
      std::string child = create(id, edge, request.params);
      // Like the platform, an ad set made on the account also sits under its campaign, and an
      // ad under its ad set.
      using Link = std::pair<const char*, const char*>;
      // The child is also added to the named parent's edge when the parameter is text, names
      // another id than the path's, and that id exists.
      for (const auto& [key, parent_edge] : {Link{"campaign_id", "adsets"}, Link{"tranzo_id", "ads"}}) {
        auto parent = request.params.find(key);
        if (edge == parent_edge && parent != request.params.end() && parent->is_string() &&
            *parent != id && exists(parent->get<std::string>()))
          edges[parent->get<std::string>()][edge].push_back(child);
      }
      return json(200, {{"id", child}});
    }
    // Deleting through an edge answers success and changes nothing.
    if (method == "DELETE") return json(200, {{"success", true}});
    return unsupported(method, id);
  }

  // Fills the request's method, target, connection, headers and, for non-POST methods, query
  // parameters; logs it; then chooses the answer under the mutex in this order: bad token, due
  // one-shot answer, standing answer, unknown path, normal route.
  void handle(const httplib::Request& req, httplib::Response& res, LoggedRequest request) {
    request.method = req.method;
    request.target = req.target;
    request.connection = t_connection;
    // Header names are lower-cased so tests can look them up regardless of case.
    for (const auto& [name, value] : req.headers) request.headers[lower(name)] = value;

    std::string raw_path = req.target.substr(0, req.target.find('?'));
    std::string raw_query =
        req.target.find('?') == std::string::npos ? "" : req.target.substr(req.target.find('?') + 1);
    // POST parameters come from the body, filled by handle_post; a POST's query string is not
    // parsed.
    if (request.method != "POST") {
      Json params = Json::object();
      parse_pairs(raw_query, params);
      request.params = std::move(params);
    }
    std::vector<std::string> segments;
    bool ours = raw_path.rfind("/v1/", 0) == 0;
    if (ours)
      for (const auto& segment : split(raw_path.substr(4), '/'))
        segments.push_back(decode(segment, false));
    request.path = "";
    for (const auto& segment : segments) request.path += "/" + segment;
    // request.path is the decoded path without /v1, used as the canned-answer key:
    // "/v1/123456/products?limit=5" gives "/123456/products". Other paths keep their whole decoded
    // path.
    if (!ours) request.path = decode(raw_path, false);

    Answer answer;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Logged before the answer is chosen, so refused and failed requests are counted too.
      log.push_back(request);
      Route key{request.method, request.path};
      auto queued = once.find(key);
      Canned* next = queued != once.end() && !queued->second.empty() ? &queued->second.front()
                                                                      : nullptr;
      // The token check comes first: a bad token gets 401 and leaves any queued answer untouched.
      if (req.get_header_value("Authorization") != "Bearer " + token) {
        answer = json(401, error_body(190, "Invalid OAuth access token - Cannot parse access token"));
      } else if (next && next->after == 0) {
        // A due one-shot answer is served once and removed.
        answer = {next->status, next->body, next->content_type};
        queued->second.pop_front();
      } else {
        // A queued failure that waits for later requests lets this one through.
        if (next) --next->after;
        // A standing answer overrides routing, also for paths outside /v1/.
        if (auto a = always.find(key); a != always.end()) {
          answer = {a->second.status, a->second.body, a->second.content_type};
        } else if (!ours) {
          answer = json(404, error_body(100, "Unknown path: " + request.path));
        } else {
          answer = route(request, segments, raw_path, raw_query);
        }
      }
    }
    res.status = answer.status;
    // The answer is sent with its own content type, so raw canned bodies can be non-JSON.
    res.set_content(answer.body, answer.content_type.c_str());
  }

  // Reads a POST body into parameters and uploaded files, then hands over to handle.
  void handle_post(const httplib::Request& req, httplib::Response& res,
                   const httplib::ContentReader& reader) {
    LoggedRequest request;
    // Reading the body ourselves: the library's own form parsing refuses bodies over 8 KB.
    if (req.is_multipart_form_data()) {
      std::vector<UploadedFile> parts;
      reader(
          [&](const httplib::MultipartFormData& header) {
            parts.push_back({header.name, header.filename, 0, ""});
            return true;
          },
          [&](const char* data, std::size_t length) {
            parts.back().content.append(data, length);
            parts.back().size += length;
            return true;
          });
      for (auto& part : parts) {
        // Parts without a file name are plain form fields; the rest are files.
        if (part.filename.empty()) {
          request.params[part.field] = part.content;
        } else {
          request.files.push_back(std::move(part));
        }
      }
    } else {
      std::string body;
      reader([&](const char* data, std::size_t length) {
        body.append(data, length);
        return true;
      });
      // Any other body is parsed as URL-encoded pairs.
      parse_pairs(body, request.params);
    }
    handle(req, res, std::move(request));
  }

  void start(int wanted_port) {
    // Each pool the server asks for counts its connections into the same counter.
    server.new_task_queue = [this] { return new CountingPool(32, connections); };
    server.set_tcp_nodelay(true);
    // Effectively unlimited requests per keep-alive connection, so connection reuse can be
    // observed.
    server.set_keep_alive_max_count(1000000);
    server.set_keep_alive_timeout(1);  // stopping waits this long for idle clients
    // Every path is ours, one whose decoded id holds a line break too ('.' stops at one).
    const std::string any = R"([\s\S]*)";
    server.Get(any, [this](const httplib::Request& req, httplib::Response& res) {
      handle(req, res, LoggedRequest{});
    });
    server.Delete(any, [this](const httplib::Request& req, httplib::Response& res) {
      handle(req, res, LoggedRequest{});
    });
    server.Post(any, [this](const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& reader) {
      handle_post(req, res, reader);
    });
    if (wanted_port == 0) {
      // Port 0 takes any free port.
      port = server.bind_to_any_port("127.0.0.1");
    } else {
      // A failed bind to the requested port becomes -1 and is refused below.
      port = server.bind_to_port("127.0.0.1", wanted_port) ? wanted_port : -1;
    }
    if (port <= 0) throw std::runtime_error("the fake platform cannot listen on 127.0.0.1");
    base = "http://127.0.0.1:" + std::to_string(port) + "/v1";
    // listen_after_bind blocks until stop, so it runs on its own thread.
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

// Listens on any free port.
FakePlatform::FakePlatform(std::string access_token) : FakePlatform(std::move(access_token), 0) {}

// Throws std::runtime_error if the port cannot be bound.
FakePlatform::FakePlatform(std::string access_token, int port) : impl_(std::make_unique<Impl>()) {
  impl_->token = std::move(access_token);
  impl_->start(port);
}

// stop ends listen_after_bind, then the serving thread is joined before the state it uses is
// destroyed.
FakePlatform::~FakePlatform() {
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string FakePlatform::base_url() const { return impl_->base; }

const std::string& FakePlatform::access_token() const { return impl_->token; }

// Replaces any object stored under id; the "id" field is forced to the key, and values are stored
// as given, without the text parsing create applies. The object is not added to any edge.
void FakePlatform::put_object(const std::string& id, Json fields) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Json object = Json::object();
  object["id"] = id;
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it)
      if (it.key() != "id") object[it.key()] = it.value();
  impl_->objects[id] = std::move(object);
}

// Appends child_id even if it is already listed or no such object exists.
void FakePlatform::add_to_edge(const std::string& parent_id, const std::string& edge,
                               const std::string& child_id) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->edges[parent_id][edge].push_back(child_id);
}

// Loads "objects" first, then "edges" keyed "<parent>/<edge>"; a bad entry throws after earlier
// entries were already applied.
void FakePlatform::seed(const Json& data) {
  if (!data.is_object()) throw std::runtime_error("the seed must be a JSON object");
  if (auto objects = data.find("objects"); objects != data.end()) {
    if (!objects->is_object()) throw std::runtime_error("\"objects\" must be an object");
    for (auto it = objects->begin(); it != objects->end(); ++it)
      put_object(it.key(), it.value());
  }
  if (auto edges = data.find("edges"); edges != data.end()) {
    if (!edges->is_object()) throw std::runtime_error("\"edges\" must be an object");
    for (auto it = edges->begin(); it != edges->end(); ++it) {
      const std::string& key = it.key();
      // The key splits at its last slash: "a/b/c" gives parent "a/b" and edge "c".
      auto slash = key.rfind('/');
      if (slash == std::string::npos || slash == 0 || slash + 1 == key.size() ||
          !it.value().is_array())
        throw std::runtime_error("edge \"" + key + "\" must be \"<parent>/<edge>\": [ids]");
      for (const auto& id : it.value()) {
        if (!id.is_string()) throw std::runtime_error("edge \"" + key + "\" lists a non-text id");
        add_to_edge(key.substr(0, slash), key.substr(slash + 1), id.get<std::string>());
      }
    }
  }
}

// Creates a child with a generated id on parent_id's edge and returns the id; the parent need not
// exist.
std::string FakePlatform::add_child(const std::string& parent_id, const std::string& edge,
                                    Json fields) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->create(parent_id, edge, std::move(fields));
}

// Returns a copy of the stored object, or nullopt if no object has that id.
std::optional<Json> FakePlatform::object(const std::string& id) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto it = impl_->objects.find(id);
  if (it == impl_->objects.end()) return std::nullopt;
  return it->second;
}

// Returns a copy of the child ids in order, empty for an unknown parent or edge.
std::vector<std::string> FakePlatform::edge_ids(const std::string& parent_id,
                                                const std::string& edge) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto p = impl_->edges.find(parent_id);
  if (p == impl_->edges.end()) return {};
  auto e = p->second.find(edge);
  if (e == p->second.end()) return {};
  return e->second;
}

// 0 removes the page bound.
void FakePlatform::set_max_page(std::size_t records) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->max_page = records;
}

// Queued behind earlier one-shot answers for the same route; after is the number of matching
// requests served normally before this one.
void FakePlatform::fail_next(const std::string& method, const std::string& path, int status,
                             Json body, std::size_t after) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->once[{method, path}].push_back({status, body.dump(), kJson, after});
}

// Served on the next matching request, with no requests let through first.
void FakePlatform::fail_next_raw(const std::string& method, const std::string& path, int status,
                                 std::string body, std::string content_type) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->once[{method, path}].push_back({status, std::move(body), std::move(content_type)});
}

// Replaces any earlier standing answer for the route.
void FakePlatform::serve_raw(const std::string& method, const std::string& path, int status,
                             std::string body, std::string content_type) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->always[{method, path}] = {status, std::move(body), std::move(content_type)};
}

// Removes one-shot and standing answers alike; the log and stored data stay.
void FakePlatform::clear_canned() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->once.clear();
  impl_->always.clear();
}

// Returns a copy, so later requests do not change it.
std::vector<LoggedRequest> FakePlatform::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->log;
}

void FakePlatform::clear_log() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->log.clear();
}

// Total connections accepted since the server started; it is never reset.
std::size_t FakePlatform::connections() const { return impl_->connections.load(); }

}  // namespace orvo::fake
