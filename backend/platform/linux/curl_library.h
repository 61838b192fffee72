#pragma once

#include <string>

#include <curl/curl.h>

namespace nimbra::platform {

// The functions of libcurl that the HTTPS client calls. libcurl and its TLS, LDAP and SSH libraries
// are loaded with the first request, not with the program: most runs start without one.
struct curl_library {
  curl_version_info_data* (*version_info)(CURLversion age);
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
  CURLcode (*easy_perform)(CURL* handle);
  CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
  void (*easy_cleanup)(CURL* handle);
  const char* (*easy_strerror)(CURLcode code);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
};

// Returns libcurl, loaded and initialised once for the process, or nullptr with the reason in
// `why` when it cannot be loaded.
const curl_library* load_curl(std::string& why);

}  // namespace nimbra::platform
