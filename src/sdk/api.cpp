#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <utility>

#include "core/text.hpp"
#include "core/json.hpp"
#include "core/json_check.hpp"
#include "core/secret.hpp"
#include "sdk/detail.hpp"
#include "sdk/libcurl.hpp"
#include "sdk/sdk.hpp"

#ifndef ORVO_VERSION
#define ORVO_VERSION "0"
#endif

namespace orvo::sdk {
namespace {

using detail::libcurl;

std::string escape(CURL* curl, const std::string& text) {
  char* escaped = libcurl().easy_escape(curl, text.data(), static_cast<int>(text.size()));
  if (!escaped) throw std::bad_alloc();
  std::string out(escaped);
  libcurl().free(escaped);
  return out;
}

struct UrlParts {
  std::string scheme, host, port, path, query, fragment;
  std::optional<std::string> explicit_port;
  bool has_credentials = false;
};

std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (libcurl().url_get(url, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string out(text);
  libcurl().free(text);
  return out;
}

// `flags` are curl_url_set's (CURLU_PATH_AS_IS keeps dot segments for the caller to judge).
std::optional<UrlParts> parse_url(const std::string& text, unsigned flags = 0) {
  CURLU* url = libcurl().url();
  if (!url) throw std::bad_alloc();
  std::optional<UrlParts> result;
  if (libcurl().url_set(url, CURLUPART_URL, text.c_str(), flags) == CURLUE_OK) {
    UrlParts parts;
    parts.scheme = text::lower(url_part(url, CURLUPART_SCHEME).value_or(""));
    parts.host = text::lower(url_part(url, CURLUPART_HOST).value_or(""));
    parts.port = url_part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("");
    parts.explicit_port = url_part(url, CURLUPART_PORT);
    parts.path = url_part(url, CURLUPART_PATH).value_or("/");
    parts.query = url_part(url, CURLUPART_QUERY).value_or("");
    parts.fragment = url_part(url, CURLUPART_FRAGMENT).value_or("");
    parts.has_credentials = url_part(url, CURLUPART_USER).has_value();
    result = std::move(parts);
  }
  libcurl().url_cleanup(url);
  return result;
}

bool is_loopback(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  // 127.0.0.0/8 as four decimal octets.
  if (host.rfind("127.", 0) != 0) return false;
  int octets = 0;
  std::size_t pos = 0;
  while (pos <= host.size()) {
    std::size_t end = host.find('.', pos);
    if (end == std::string::npos) end = host.size();
    if (end == pos || end - pos > 3) return false;
    int value = 0;
    auto [ptr, ec] = std::from_chars(host.data() + pos, host.data() + end, value);
    if (ec != std::errc() || ptr != host.data() + end || value > 255) return false;
    ++octets;
    pos = end + 1;
  }
  return octets == 4;
}

// Drops every access_token parameter from a query: a paging link may carry one, and the
// token travels only in the Authorization header.
std::string without_token(const std::string& query) {
  std::string out;
  std::size_t pos = 0;
  while (pos <= query.size()) {
    std::size_t end = query.find('&', pos);
    if (end == std::string::npos) end = query.size();
    std::string pair = query.substr(pos, end - pos);
    std::string key = pair.substr(0, pair.find('='));
    if (!pair.empty() && key != "access_token") {
      if (!out.empty()) out += '&';
      out += pair;
    }
    pos = end + 1;
  }
  return out;
}

std::vector<std::string> path_segments(const std::string& path) {
  std::vector<std::string> out;
  std::size_t pos = path.empty() || path[0] != '/' ? 0 : 1;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    out.push_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  if (out.size() == 1 && out[0].empty()) out.clear();  // "/" or ""
  return out;
}

// "." or "..", also spelt with percent-encoded dots: a normalising server would climb.
bool is_dot_segment(std::string segment) {
  for (std::size_t pos; (pos = text::lower(segment).find("%2e")) != std::string::npos;)
    segment.replace(pos, 3, ".");
  return segment == "." || segment == "..";
}

// The answer being received, capped so that a runaway body cannot take the memory.
struct Sink {
  std::string body;
  std::size_t cap = 0;
  bool too_large = false;
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* target) {
  auto& sink = *static_cast<Sink*>(target);
  std::size_t length = size * count;
  if (length > sink.cap - sink.body.size()) {
    sink.too_large = true;
    return 0;  // ends the transfer with a write error
  }
  sink.body.append(data, length);
  return length;
}

// Watches one transfer from libcurl's progress callback: fewer than min_bytes_per_second
// over the last `window` (sent and received together) is too slow to be useful, however the
// bytes are spread. A rate limit of libcurl's own lets a drip of a few bytes hold on for ever.
// The answer must be complete within the deadline: counted from the start, or for an upload
// (which may take as long as it keeps the rate) from its last byte sent.
struct Watch {
  using Clock = std::chrono::steady_clock;
  Clock::duration window;
  curl_off_t min_bytes_per_window = 0;
  Clock::duration answer_time;
  std::optional<Clock::time_point> deadline;
  // (time, bytes moved) samples; the first is the newest one at least a window old.
  std::deque<std::pair<Clock::time_point, curl_off_t>> samples;
  std::string expired;  // why the transfer was abandoned, when it was

  Watch(const ApiConfig& config, bool upload) {
    auto start = Clock::now();
    window = std::chrono::seconds(std::max(1L, config.stall_timeout_seconds));
    min_bytes_per_window = static_cast<curl_off_t>(std::max(0L, config.min_bytes_per_second)) *
                           std::max(1L, config.stall_timeout_seconds);
    answer_time = std::chrono::seconds(config.deadline_seconds);
    if (!upload) deadline = start + answer_time;
    samples.emplace_back(start, 0);
  }

  bool too_slow(curl_off_t received, curl_off_t to_send, curl_off_t sent) {
    auto now = Clock::now();
    if (!deadline && to_send > 0 && sent >= to_send) deadline = now + answer_time;
    if (deadline && now >= *deadline) {
      expired = "no complete answer within the time allowed";
      return true;
    }
    curl_off_t moved = received + sent;
    if (now - samples.back().first >= window / 64) samples.emplace_back(now, moved);
    while (samples.size() > 1 && now - samples[1].first >= window) samples.pop_front();
    auto [since, then] = samples.front();
    if (now - since >= window && moved - then < min_bytes_per_window) {
      expired = "fewer than " + std::to_string(min_bytes_per_window) + " bytes in " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(window).count()) +
                " s";
      return true;
    }
    return false;
  }
};

int on_progress(void* watch, curl_off_t, curl_off_t received, curl_off_t to_send,
                curl_off_t sent) {
  return static_cast<Watch*>(watch)->too_slow(received, to_send, sent) ? 1 : 0;
}

// A file being uploaded, served at exactly the size it had when the upload was set up: a file
// that grows meanwhile must not write past the declared length into the connection, and one
// that shrinks must end the upload instead of leaving both sides waiting. Streams from disk.
// Only a regular file has a size to declare: a pipe or a device could be read for ever.
struct FileSource {
  std::string path;
  int fd = -1;
  curl_off_t size = 0;
  curl_off_t offset = 0;
  std::string failure;

  explicit FileSource(std::string file) : path(std::move(file)) {
    // Without O_NONBLOCK, opening a pipe nobody writes to would wait for ever.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fail_now(std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) fail_now(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) fail_now("it is a directory");
    if (!S_ISREG(info.st_mode)) fail_now("it is not a regular file");
    size = info.st_size;
  }
  ~FileSource() {
    if (fd >= 0) ::close(fd);
  }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // The failure to report, naming the file on one line whatever its name holds.
  std::runtime_error error(const std::string& why) const {
    return std::runtime_error("cannot upload '" + text::printable(path) + "': " + why);
  }

  [[noreturn]] void fail_now(const std::string& why) {
    if (fd >= 0) ::close(fd);
    fd = -1;
    throw error(why);
  }

  static std::size_t read(char* buffer, std::size_t size, std::size_t count, void* arg) {
    auto& source = *static_cast<FileSource*>(arg);
    std::size_t want =
        std::min<curl_off_t>(static_cast<curl_off_t>(size * count), source.size - source.offset);
    if (want == 0) return 0;
    ssize_t got;
    do {
      got = ::pread(source.fd, buffer, want, source.offset);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      source.failure = got < 0 ? std::string(std::strerror(errno))
                               : "it became shorter while being sent (" +
                                     std::to_string(source.offset) + " of " +
                                     std::to_string(source.size) + " bytes read)";
      return CURL_READFUNC_ABORT;
    }
    source.offset += got;
    return static_cast<std::size_t>(got);
  }

  static int seek(void* arg, curl_off_t offset, int origin) {
    auto& source = *static_cast<FileSource*>(arg);
    if (origin != SEEK_SET || offset < 0 || offset > source.size) return CURL_SEEKFUNC_FAIL;
    source.offset = offset;
    return CURL_SEEKFUNC_OK;
  }
};

}  // namespace

namespace detail {

std::string param_text(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return value.get<std::string>();
    case Json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return value.dump();
    case Json::value_t::number_float: {
      // Plain decimal notation, shortest form that reads back the same number.
      char buffer[512];
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>(),
                                     std::chars_format::fixed);
      if (ec == std::errc()) return std::string(buffer, end);
      return value.dump();
    }
    default:
      return value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

bool followable(const std::string& base, const std::string& url) {
  auto a = parse_url(base);
  auto b = parse_url(url, CURLU_PATH_AS_IS);
  if (!a || !b || a->scheme != b->scheme || a->host != b->host || a->port != b->port ||
      b->has_credentials)
    return false;
  std::vector<std::string> base_path = path_segments(a->path);
  std::vector<std::string> link_path = path_segments(b->path);
  if (link_path.size() <= base_path.size()) return false;
  for (std::size_t i = 0; i < link_path.size(); ++i) {
    if (is_dot_segment(link_path[i])) return false;
    if (i < base_path.size() && link_path[i] != base_path[i]) return false;
  }
  return true;
}

TessalyRequestError too_large(int http_status, const std::string& method, const std::string& path,
                              const std::string& what) {
  return TessalyRequestError(http_status, "", method, path,
                             "the platform's answer is too large (" + what + ")");
}

Json answer_object(const Response& response, const std::string& method, const std::string& path,
                   const JsonBounds& bounds, std::size_t* memory) {
  Json parsed;
  JsonFault fault = JsonFault::none;
  try {
    parsed = parse_json(response.raw, bounds, memory);
  } catch (const Json::exception&) {
    // Read again only when refused, to name the reason: the ordinary answer costs nothing more.
    fault = check_json(response.raw);
  }
  if (!parsed.is_object())
    throw not_understood(response.status, response.raw, method, path,
                         json_fault_text(fault, "expected a JSON object"));
  return parsed;
}

}  // namespace detail

struct Api::Impl {
  ApiConfig config;
  ReadTotals read_totals;
  Secret secret;  // the access token, as answers may echo it
  std::string base;  // base URL without trailing slashes
  UrlParts origin;
  bool loopback = false;
  CURL* curl = nullptr;
  curl_slist* headers = nullptr;
  char error_buffer[CURL_ERROR_SIZE] = {};

  ~Impl() {
    if (headers) libcurl().slist_free_all(headers);
    if (curl) libcurl().easy_cleanup(curl);
  }

  // The token must never leak through a message or a record, whatever produced the text and
  // in whatever form it holds the token.
  std::string redact(std::string text) const {
    secret.mask(text);
    return text;
  }

  std::string host_for_messages() const {
    std::string host = origin.host;
    if (origin.explicit_port) host += ":" + *origin.explicit_port;
    return host;
  }

  std::string encode(const Params& params) {
    if (params.is_null()) return "";
    if (!params.is_object()) throw std::invalid_argument("request parameters must be an object");
    std::string out;
    for (auto it = params.begin(); it != params.end(); ++it) {
      if (it.value().is_null()) continue;
      if (!out.empty()) out += '&';
      out += escape(curl, it.key()) + "=" + escape(curl, detail::param_text(it.value()));
    }
    return out;
  }

  std::string url_for(const std::vector<std::string>& path) {
    if (path.empty()) throw InvalidIdentifier();
    std::string url = base;
    for (const auto& segment : path) {
      // A normalising proxy would turn "." or ".." into another address.
      if (segment.empty() || segment == "." || segment == "..") throw InvalidIdentifier(segment);
      url += "/" + escape(curl, segment);
    }
    return url;
  }

  // One exchange on the shared handle. `form` is the POST body, `upload` a multipart body
  // with the file it streams.
  Response perform(const std::string& method, const std::string& url,
                   const std::string& path_for_errors, const std::string* form,
                   curl_mime* mime = nullptr, FileSource* upload = nullptr) {
    // Reset keeps the live connection; every option is set again below.
    libcurl().easy_reset(curl);
    Sink sink;
    sink.cap = config.max_answer_bytes;
    Watch watch(config, mime != nullptr);
    error_buffer[0] = '\0';
    libcurl().easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    libcurl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    libcurl().easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    libcurl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    libcurl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    libcurl().easy_setopt(curl, CURLOPT_XFERINFODATA, &watch);
    libcurl().easy_setopt(curl, CURLOPT_URL, url.c_str());
    libcurl().easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    libcurl().easy_setopt(curl, CURLOPT_USERAGENT, "orvo/" ORVO_VERSION);
    libcurl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    libcurl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    libcurl().easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    libcurl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    libcurl().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    libcurl().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    libcurl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, config.connect_timeout_seconds);
    if (loopback) libcurl().easy_setopt(curl, CURLOPT_NOPROXY, "*");

    // libcurl sends a request again when a reused connection dies before the answer. For a
    // read that is harmless; a change gets a connection of its own, used once, so it never is.
    const bool change = method != "GET";
    if (change) {
      libcurl().easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
      libcurl().easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    }

    if (mime) {
      libcurl().easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    } else if (method == "POST") {
      libcurl().easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(form ? form->size() : 0));
      libcurl().easy_setopt(curl, CURLOPT_POSTFIELDS, form ? form->c_str() : "");
    } else if (method == "GET") {
      libcurl().easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
      libcurl().easy_setopt(curl, CURLOPT_HTTPGET, 1L);
      libcurl().easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    CURLcode code = libcurl().easy_perform(curl);
    long status = 0;
    libcurl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (sink.too_large)
      throw detail::too_large(static_cast<int>(status), method, path_for_errors,
                              "more than " + text::size_text(sink.cap));
    if (upload && !upload->failure.empty())
      throw upload->error(upload->failure);
    if (code != CURLE_OK) fail(code, method, path_for_errors, watch, change);
    // Whatever the platform echoes of the token is masked before anything can show or cut it
    // (a cut excerpt would otherwise print part of it).
    std::string body = redact(std::move(sink.body));
    if (status < 200 || status > 299)
      throw TessalyRequestError(static_cast<int>(status), std::move(body), method,
                                path_for_errors);
    return Response{static_cast<int>(status), std::move(body)};
  }

  [[noreturn]] void fail(CURLcode code, const std::string& method, const std::string& path,
                         const Watch& watch, bool change) {
    std::string reason = !watch.expired.empty() ? watch.expired
                         : error_buffer[0]      ? std::string(error_buffer)
                                                : std::string(libcurl().easy_strerror(code));
    reason = redact(reason);
    long sent = 0;
    libcurl().easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &sent);
    // A connect timeout means the platform could not be reached; a timeout once the request
    // is out means it did not answer.
    bool timed_out = !watch.expired.empty() || (code == CURLE_OPERATION_TIMEDOUT && sent > 0);
    if (change && sent > 0)
      throw OutcomeUnknown(host_for_messages(), reason, method, path, timed_out);
    if (timed_out) throw TransportTimeout(host_for_messages(), reason);
    throw TransportError(host_for_messages(), reason);
  }

  Json as_object(const Response& response, const std::string& method,
                 const std::string& path) const {
    try {
      return detail::answer_object(response, method, path,
                                   {config.max_answer_memory, config.max_object_members});
    } catch (const JsonTooLarge& error) {
      throw detail::too_large(response.status, method, path, error.what());
    }
  }
};

Api::Api(ApiConfig config) : impl_(std::make_unique<Impl>()) {
  impl_->config = std::move(config);
  impl_->secret = Secret(impl_->config.access_token);
  std::string base = impl_->config.base_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  const std::string refused = "refused platform address '" + impl_->redact(base) + "': ";
  for (unsigned char c : impl_->config.access_token)
    if (c < 0x20 || c == 0x7f)
      throw std::invalid_argument("the access token holds a control character");

  auto parts = parse_url(base);
  if (!parts || parts->host.empty()) throw std::invalid_argument(refused + "not a URL");
  if (!parts->query.empty() || !parts->fragment.empty())
    throw std::invalid_argument(refused + "it must not hold a query or a fragment");
  bool loopback = is_loopback(parts->host);
  if (parts->scheme != "https" && !(parts->scheme == "http" && loopback))
    throw std::invalid_argument(refused +
                                "use https:// (plain http:// only for a loopback host)");
  impl_->base = base;
  impl_->origin = std::move(*parts);
  impl_->loopback = loopback;

  impl_->curl = libcurl().easy_init();
  if (!impl_->curl) throw std::runtime_error("cannot start an HTTP session");
  std::string authorization = "Authorization: Bearer " + impl_->config.access_token;
  impl_->headers = libcurl().slist_append(nullptr, authorization.c_str());
  // No "Expect: 100-continue" round trip before large bodies.
  curl_slist* more = impl_->headers ? libcurl().slist_append(impl_->headers, "Expect:") : nullptr;
  if (!more) throw std::bad_alloc();
  impl_->headers = more;
}

Api::~Api() = default;

Response Api::call(const std::string& method, const std::vector<std::string>& path,
                   const Params& params) {
  std::string verb = text::upper(method);
  std::string url = impl_->url_for(path);
  std::string encoded = impl_->encode(params);
  std::string readable = detail::readable_path(path);
  if (verb == "POST") return impl_->perform(verb, url, readable, &encoded);
  if (!encoded.empty()) url += "?" + encoded;
  return impl_->perform(verb, url, readable, nullptr);
}

Response Api::call_json(const std::string& method, const std::vector<std::string>& path,
                       const Params& params) {
  Response response = call(method, path, params);
  // JSON's own grammar, not the reader's stricter one: a lone surrogate escape or a number
  // beyond a double's range is valid JSON, printed as received.
  if (JsonFault fault = check_json(response.raw); fault != JsonFault::none)
    throw detail::not_understood(response.status, response.raw, text::upper(method),
                                 detail::readable_path(path),
                                 json_fault_text(fault, "expected JSON"));
  return response;
}

Json Api::request(const std::string& method, const std::vector<std::string>& path,
                  const Params& params) {
  Response response = call(method, path, params);
  return impl_->as_object(response, text::upper(method), detail::readable_path(path));
}

Response Api::get_url(const std::string& url) {
  auto parts = parse_url(url, CURLU_PATH_AS_IS);
  if (!parts || !detail::followable(impl_->base, url))
    throw std::invalid_argument("a paging link may only address the platform's own API");
  std::string target = parts->scheme + "://" + parts->host;
  if (parts->explicit_port) target += ":" + *parts->explicit_port;
  target += parts->path;
  std::string query = without_token(parts->query);
  if (!query.empty()) target += "?" + query;
  return impl_->perform("GET", target, parts->path, nullptr);
}

Json Api::upload(const std::vector<std::string>& path, const std::string& file_field,
                 const std::string& file_path, const Params& fields) {
  std::string url = impl_->url_for(path);
  std::string readable = detail::readable_path(path);
  // Opened now: libcurl would notice a missing file only after the headers went out.
  FileSource source(file_path);

  struct MimeGuard {
    curl_mime* mime;
    ~MimeGuard() { libcurl().mime_free(mime); }
  } guard{libcurl().mime_init(impl_->curl)};
  if (!guard.mime) throw std::bad_alloc();
  if (!fields.is_null() && !fields.is_object())
    throw std::invalid_argument("upload fields must be an object");
  if (fields.is_object()) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      if (it.value().is_null()) continue;
      curl_mimepart* part = libcurl().mime_addpart(guard.mime);
      std::string text = detail::param_text(it.value());
      libcurl().mime_name(part, it.key().c_str());
      libcurl().mime_data(part, text.data(), text.size());
    }
  }
  curl_mimepart* part = libcurl().mime_addpart(guard.mime);
  libcurl().mime_name(part, file_field.c_str());
  if (libcurl().mime_data_cb(part, source.size, FileSource::read, FileSource::seek, nullptr,
                             &source) != CURLE_OK)
    throw std::runtime_error("cannot upload '" + text::printable(file_path) + "'");
  libcurl().mime_filename(part, std::filesystem::path(file_path).filename().string().c_str());

  Response response = impl_->perform("POST", url, readable, nullptr, guard.mime, &source);
  return impl_->as_object(response, "POST", readable);
}

const std::string& Api::base_url() const { return impl_->base; }

std::string Api::host() const { return impl_->host_for_messages(); }

const ApiConfig& Api::config() const { return impl_->config; }

Api::ReadTotals& Api::read_totals() { return impl_->read_totals; }

}  // namespace orvo::sdk
