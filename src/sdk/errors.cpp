/*
 * Builds the SDK's exception types and the texts users see. A TessalyRequestError keeps the HTTP
 * status, raw body, method and path, and parses the body once into a JSON object. It reads
 * error.code, error.message and error.error_user_msg from that object on demand, falling back to
 * the status and the body's first line. When a caller supplies its own message, as
 * detail::not_understood does for 2xx answers that cannot be used, that message replaces what the
 * body says and the code becomes the bare status. The transport errors compose one complete
 * sentence for what() from the host, the reason and, for OutcomeUnknown, the request.
 */
#include <utility>

#include "core/json.hpp"
#include "sdk/detail.hpp"
#include "sdk/sdk.hpp"

namespace orvo::sdk {
namespace {

// An error body is an answer too: bounded as answers are.
Json parse_object(const std::string& raw) {
  const ApiConfig bounds;
  // A default ApiConfig supplies the limits, so an error body is held to the default answer bounds
  // whatever the session configured; a failed parse becomes a null Json here.
  Json parsed = try_parse_json(raw, {bounds.max_answer_memory, bounds.max_object_members})
                    .value_or(Json());
  // A top-level value that is not an object (an array, a string, a failed parse) is replaced by an
  // empty object, so later find calls return end() instead of misbehaving.
  if (parsed.is_object()) return parsed;
  return Json::object();
}

// The body's "error" member when it is an object, else nullptr.
const Json* error_member(const Json& body) {
  auto it = body.find("error");
  if (it == body.end() || !it->is_object()) return nullptr;
  return &*it;
}

// error.code as text: an integer code such as 190 becomes "190" and a non-empty string is kept as
// is; a float, a boolean or an empty string falls back to the status, e.g. "404".
std::string code_of(int status, const Json& body) {
  if (const Json* error = error_member(body)) {
    auto it = error->find("code");
    if (it != error->end()) {
      if (it->is_number_integer() || it->is_number_unsigned()) return it->dump();
      if (it->is_string() && !it->get_ref<const std::string&>().empty())
        return it->get<std::string>();
    }
  }
  return std::to_string(status);
}

std::string message_of(int status, const std::string& raw, const Json& body) {
  if (const Json* error = error_member(body)) {
    auto it = error->find("message");
    if (it != error->end() && it->is_string() && !it->get_ref<const std::string&>().empty())
      return it->get<std::string>();
  }
  // Without a usable error.message, status 502 with the body "Bad gateway\r\nmore" gives "HTTP
  // 502: Bad gateway", and an empty body gives just "HTTP 502".
  std::string text = "HTTP " + std::to_string(status);
  std::string line = detail::first_line(raw);
  if (!line.empty()) text += ": " + line;
  return text;
}

}  // namespace

namespace detail {

std::string readable_path(const std::vector<std::string>& path) {
  std::string out;
  for (const auto& segment : path) out += "/" + segment;
  return out;
}

std::string first_line(const std::string& body) {
  // find returns npos when there is no newline, and substr then takes the whole body.
  std::string line = body.substr(0, body.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > 200) {
    std::size_t cut = 200;
    // Never split a UTF-8 sequence: back off over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line.resize(cut);
  }
  return line;
}

TessalyRequestError not_understood(int http_status, const std::string& raw_body,
                                   const std::string& method, const std::string& path,
                                   const std::string& what) {
  // For example, what = "the upload answer holds no video id" and a body of {} give "the
  // platform's answer was not understood (the upload answer holds no video id): {}".
  std::string message = "the platform's answer was not understood (" + what + ")";
  std::string line = first_line(raw_body);
  if (!line.empty()) message += ": " + line;
  return TessalyRequestError(http_status, raw_body, method, path, message);
}

}  // namespace detail

TessalyRequestError::TessalyRequestError(int http_status, std::string raw_body,
                                         std::string method, std::string path)
    : TessalyRequestError(http_status, std::move(raw_body), std::move(method), std::move(path),
                          std::string()) {}

TessalyRequestError::TessalyRequestError(int http_status, std::string raw_body,
                                         std::string method, std::string path,
                                         std::string message)
    // std::move only names the texts here: the body is parsed before any of them moves.
    : TessalyRequestError(http_status, std::move(raw_body), parse_object(raw_body),
                          std::move(method), std::move(path), std::move(message)) {}

// The base class is initialised before any member, so what() is built from method, path and
// raw_body while they are still whole. An empty message means the text is read from the body; a
// non-empty one is used verbatim.
TessalyRequestError::TessalyRequestError(int http_status, std::string&& raw_body, Json&& body,
                                         std::string&& method, std::string&& path,
                                         std::string&& message)
    : std::runtime_error(method + " " + path + ": " +
                         (message.empty() ? message_of(http_status, raw_body, body) : message)),
      http_status_(http_status),
      raw_body_(std::move(raw_body)),
      body_(std::move(body)),
      method_(std::move(method)),
      path_(std::move(path)),
      message_(std::move(message)) {}

std::string TessalyRequestError::api_error_code() const {
  // A supplied message marks an answer that was not understood, so the body's error.code is
  // ignored and the status stands alone.
  if (!message_.empty()) return std::to_string(http_status_);
  return code_of(http_status_, body_);
}

std::string TessalyRequestError::api_error_message() const {
  if (!message_.empty()) return message_;
  return message_of(http_status_, raw_body_, body_);
}

const Json& TessalyRequestError::body() const { return body_; }

std::string TessalyRequestError::user_message() const {
  // A missing error member, a missing field and a non-string value all give "", so callers can
  // test for an empty result without catching.
  const Json* error = error_member(body_);
  if (!error) return "";
  auto it = error->find("error_user_msg");
  if (it == error->end() || !it->is_string()) return "";
  return it->get<std::string>();
}

// Arguments are copied, not moved: the message is built from them in the same call.
TransportError::TransportError(std::string host, std::string reason)
    : TransportError("cannot reach the platform at " + host + ": " + reason, host, reason) {}

TransportError::TransportError(const std::string& message, std::string host,
                               std::string reason)
    : std::runtime_error(message), host_(std::move(host)), reason_(std::move(reason)) {}

TransportTimeout::TransportTimeout(std::string host, std::string reason)
    : TransportError("the platform at " + host + " did not answer in time: " + reason, host,
                     reason) {}

OutcomeUnknown::OutcomeUnknown(std::string host, std::string reason, const std::string& method,
                               const std::string& path, bool timed_out)
    : TransportError((timed_out ? "the platform at " + host + " did not answer in time"
                                : "the connection to the platform at " + host +
                                      " failed before an answer") +
                         ": " + reason + "\nThe change (" + method + " " + path +
                         ") may or may not have been made; check before trying again.",
                     host, reason) {}

// An empty id is described in words rather than shown as '' in the message.
InvalidIdentifier::InvalidIdentifier(const std::string& id)
    : std::invalid_argument(id.empty() ? "an empty identifier cannot address a platform object."
                                       : "'" + id + "' cannot address a platform object.") {}

}  // namespace orvo::sdk
