/*
 * Opens libcurl at run time with dlopen and fills a Libcurl table of function pointers by looking
 * up each symbol by name. load_libcurl either returns a complete table or throws after closing the
 * library. libcurl() loads and globally initialises the library once per process and hands the
 * same table to every caller.
 */
#include "sdk/libcurl.hpp"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace orvo::sdk::detail {

namespace {

std::string load_error(const char* soname, const char* what) {
  std::string message = "cannot load the HTTP library " + std::string(soname);
  // A null or empty dlerror text leaves just the library name in the message.
  if (what && *what) message += ": " + std::string(what);
  return message;
}

template <typename Fn>
void resolve(void* handle, const char* soname, const char* symbol, Fn& target) {
  // Clearing any earlier error first means the dlerror() read after a failed lookup describes this
  // lookup and not an older one.
  dlerror();
  void* address = dlsym(handle, symbol);
  if (!address) throw std::runtime_error(load_error(soname, dlerror()));
  // Fn is the member's own pointer type, declared with decltype from the curl prototype, so the
  // cast gives the pointer the exact curl signature.
  target = reinterpret_cast<Fn>(address);
}

}  // namespace

Libcurl load_libcurl(const char* soname) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw std::runtime_error(load_error(soname, dlerror()));
  Libcurl lib{};
  try {
// #symbol turns the curl name into the string that is looked up, so each entry names its member
// and its symbol once.
#define ORVO_RESOLVE(member, symbol) resolve(handle, soname, #symbol, lib.member)
    ORVO_RESOLVE(global_init, curl_global_init);
    ORVO_RESOLVE(free, curl_free);
    ORVO_RESOLVE(easy_init, curl_easy_init);
    ORVO_RESOLVE(easy_cleanup, curl_easy_cleanup);
    ORVO_RESOLVE(easy_reset, curl_easy_reset);
    ORVO_RESOLVE(easy_setopt, curl_easy_setopt);
    ORVO_RESOLVE(easy_perform, curl_easy_perform);
    ORVO_RESOLVE(easy_getinfo, curl_easy_getinfo);
    ORVO_RESOLVE(easy_strerror, curl_easy_strerror);
    ORVO_RESOLVE(easy_escape, curl_easy_escape);
    ORVO_RESOLVE(slist_append, curl_slist_append);
    ORVO_RESOLVE(slist_free_all, curl_slist_free_all);
    ORVO_RESOLVE(url, curl_url);
    ORVO_RESOLVE(url_set, curl_url_set);
    ORVO_RESOLVE(url_get, curl_url_get);
    ORVO_RESOLVE(url_cleanup, curl_url_cleanup);
    ORVO_RESOLVE(mime_init, curl_mime_init);
    ORVO_RESOLVE(mime_free, curl_mime_free);
    ORVO_RESOLVE(mime_addpart, curl_mime_addpart);
    ORVO_RESOLVE(mime_name, curl_mime_name);
    ORVO_RESOLVE(mime_data, curl_mime_data);
    ORVO_RESOLVE(mime_data_cb, curl_mime_data_cb);
    ORVO_RESOLVE(mime_filename, curl_mime_filename);
#undef ORVO_RESOLVE
  } catch (...) {
    // A partly filled table is never returned: any failed lookup closes the library and rethrows
    // the same error.
    dlclose(handle);
    throw;
  }
  // The handle stays open for the life of the process: handles and strings of the library
  // may outlive any one caller.
  return lib;
}

const Libcurl& libcurl() {
  // A throwing initialiser leaves the static unset, so a failed load is retried next time.
  static const Libcurl lib = [] {
    Libcurl loaded = load_libcurl("libcurl.so.4");
    if (loaded.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw std::runtime_error("cannot initialise the HTTP library libcurl.so.4");
    return loaded;
  }();
  return lib;
}

}  // namespace orvo::sdk::detail
