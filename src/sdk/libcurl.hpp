#pragma once
// libcurl, opened on first use: a command that makes no request (help, usage errors) never
// pays for mapping the library and its dependencies. The curl headers give only the types
// and constants; every call goes through this table.
#include <curl/curl.h>

namespace orvo::sdk::detail {

struct Libcurl {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_free) free;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_reset) easy_reset;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_easy_escape) easy_escape;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_url) url;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_mime_init) mime_init;
  decltype(&::curl_mime_free) mime_free;
  decltype(&::curl_mime_addpart) mime_addpart;
  decltype(&::curl_mime_name) mime_name;
  decltype(&::curl_mime_data) mime_data;
  decltype(&::curl_mime_data_cb) mime_data_cb;
  decltype(&::curl_mime_filename) mime_filename;
};

// The process-wide table, loaded (and libcurl initialised) on the first call. Throws
// std::runtime_error naming the library when it cannot be loaded; a later call tries again.
const Libcurl& libcurl();

// Loads `soname` into a fresh table; libcurl() uses "libcurl.so.4".
Libcurl load_libcurl(const char* soname);

}  // namespace orvo::sdk::detail
