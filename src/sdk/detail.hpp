#pragma once
// Helpers shared by the SDK's translation units; not part of its interface.
#include <string>

#include "core/json.hpp"
#include "sdk/sdk.hpp"

namespace orvo::sdk::detail {

// The wire text of one parameter value (null values are never sent: callers skip them).
std::string param_text(const Json& value);

// "/a/b": a request path as messages show it.
std::string readable_path(const std::vector<std::string>& path);

// The first line of a body, cut to at most 200 characters.
std::string first_line(const std::string& body);

// A 2xx answer the operation cannot use: a request error carrying the HTTP status.
TessalyRequestError not_understood(int http_status, const std::string& raw_body,
                                   const std::string& method, const std::string& path,
                                   const std::string& what);

// An answer past a bound on its size: a request error saying it is too large (`what`: which
// bound, e.g. "more than 64 MiB").
TessalyRequestError too_large(int http_status, const std::string& method, const std::string& path,
                              const std::string& what);

// The answer parsed as the JSON object an operation expects (anything else is a request error),
// within `bounds` (past them JsonTooLarge, for the caller to report); `memory` receives the
// estimated memory of what was built.
Json answer_object(const Response& response, const std::string& method, const std::string& path,
                   const JsonBounds& bounds, std::size_t* memory = nullptr);

// Whether a paging link may be followed: the scheme, host and port of `base` (default ports
// filled in), no credentials, and a path below the base path without dot segments (a
// normalising server would take "/v1/../admin" or "/v1/%2e%2e/admin" out of it).
bool followable(const std::string& base, const std::string& url);

}  // namespace orvo::sdk::detail
