#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include "core/text.hpp"
#include "core/json.hpp"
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

std::optional<UrlParts> parse_url(const std::string& text) {
  CURLU* url = libcurl().url();
  if (!url) throw std::bad_alloc();
  std::optional<UrlParts> result;
  if (libcurl().url_set(url, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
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

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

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

bool same_origin(const std::string& base, const std::string& url) {
  auto a = parse_url(base);
  auto b = parse_url(url);
  return a && b && a->scheme == b->scheme && a->host == b->host && a->port == b->port &&
         !b->has_credentials;
}

}  // namespace detail

struct Api::Impl {
  ApiConfig config;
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

  // The token must never leak through a message, whatever produced the text.
  std::string redact(std::string text) const {
    const std::string& token = config.access_token;
    if (token.empty()) return text;
    for (std::size_t pos; (pos = text.find(token)) != std::string::npos;)
      text.replace(pos, token.size(), "***");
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
      if (segment.empty()) throw InvalidIdentifier();
      url += "/" + escape(curl, segment);
    }
    return url;
  }

  static std::string readable_path(const std::vector<std::string>& path) {
    std::string out;
    for (const auto& segment : path) out += "/" + segment;
    return out;
  }

  // One exchange on the shared handle. `form` is the POST body, `mime` a multipart body.
  Response perform(const std::string& method, const std::string& url,
                   const std::string& path_for_errors, const std::string* form,
                   curl_mime* mime) {
    // Reset keeps the live connection; every option is set again below.
    libcurl().easy_reset(curl);
    std::string body;
    error_buffer[0] = '\0';
    libcurl().easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    libcurl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    libcurl().easy_setopt(curl, CURLOPT_WRITEDATA, &body);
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
    libcurl().easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    libcurl().easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, config.stall_timeout_seconds);
    if (loopback) libcurl().easy_setopt(curl, CURLOPT_NOPROXY, "*");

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
    if (code != CURLE_OK) {
      std::string reason = error_buffer[0] ? error_buffer : libcurl().easy_strerror(code);
      throw TransportError(host_for_messages(), redact(reason));
    }
    long status = 0;
    libcurl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
      throw TessalyRequestError(static_cast<int>(status), std::move(body), method,
                                path_for_errors);
    return Response{static_cast<int>(status), std::move(body)};
  }

  static Json as_object(const Response& response, const std::string& method,
                        const std::string& path) {
    Json parsed = try_parse_json(response.raw).value_or(Json());
    if (!parsed.is_object())
      throw detail::not_understood(response.status, response.raw, method, path,
                                   "expected a JSON object");
    return parsed;
  }
};

Api::Api(ApiConfig config) : impl_(std::make_unique<Impl>()) {
  impl_->config = std::move(config);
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
  std::string readable = Impl::readable_path(path);
  if (verb == "POST") return impl_->perform(verb, url, readable, &encoded, nullptr);
  if (!encoded.empty()) url += "?" + encoded;
  return impl_->perform(verb, url, readable, nullptr, nullptr);
}

Json Api::request(const std::string& method, const std::vector<std::string>& path,
                  const Params& params) {
  Response response = call(method, path, params);
  return Impl::as_object(response, text::upper(method), Impl::readable_path(path));
}

Json Api::get_url(const std::string& url) {
  auto parts = parse_url(url);
  if (!parts || !detail::same_origin(impl_->base, url))
    throw std::invalid_argument("a paging link may only address the platform's own host");
  std::string target = parts->scheme + "://" + parts->host;
  if (parts->explicit_port) target += ":" + *parts->explicit_port;
  target += parts->path;
  std::string query = without_token(parts->query);
  if (!query.empty()) target += "?" + query;
  Response response = impl_->perform("GET", target, parts->path, nullptr, nullptr);
  return Impl::as_object(response, "GET", parts->path);
}

Json Api::upload(const std::vector<std::string>& path, const std::string& file_field,
                 const std::string& file_path, const Params& fields) {
  namespace fs = std::filesystem;
  std::string url = impl_->url_for(path);
  std::string readable = Impl::readable_path(path);
  // libcurl would notice a missing file only after the headers went out.
  std::error_code ec;
  if (fs::is_directory(file_path, ec))
    throw std::runtime_error("cannot upload '" + file_path + "': it is a directory");
  if (std::FILE* probe = std::fopen(file_path.c_str(), "rb")) {
    std::fclose(probe);
  } else {
    throw std::runtime_error("cannot upload '" + file_path + "': " + std::strerror(errno));
  }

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
  if (libcurl().mime_filedata(part, file_path.c_str()) != CURLE_OK)
    throw std::runtime_error("cannot upload '" + file_path + "'");
  libcurl().mime_filename(part, fs::path(file_path).filename().string().c_str());

  Response response = impl_->perform("POST", url, readable, nullptr, guard.mime);
  return Impl::as_object(response, "POST", readable);
}

const std::string& Api::base_url() const { return impl_->base; }

std::string Api::host() const { return impl_->host_for_messages(); }

}  // namespace orvo::sdk
