#include "platform/linux/curl_library.h"

#include <dlfcn.h>

namespace nimbra::platform {
namespace {

constexpr const char* curl_soname = "libcurl.so.4";

struct loaded_curl {
  curl_library functions{};
  std::string failure;
};

template <typename Function>
bool bind(void* library, const char* name, Function& slot, std::string& failure) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) {
    failure = std::string(curl_soname) + " has no " + name;
    return false;
  }
  slot = reinterpret_cast<Function>(symbol);
  return true;
}

loaded_curl open_curl() {
  loaded_curl loaded;
  // Never closed: the functions stay bound for the process's life.
  void* library = dlopen(curl_soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    loaded.failure = "cannot load " + std::string(curl_soname) + ": " +
                     (reason != nullptr ? reason : "unknown reason");
    return loaded;
  }
  auto& f = loaded.functions;
  std::string& failure = loaded.failure;
  const bool bound = bind(library, "curl_global_init", f.global_init, failure) &&
                     bind(library, "curl_easy_init", f.easy_init, failure) &&
                     bind(library, "curl_easy_setopt", f.easy_setopt, failure) &&
                     bind(library, "curl_easy_perform", f.easy_perform, failure) &&
                     bind(library, "curl_easy_getinfo", f.easy_getinfo, failure) &&
                     bind(library, "curl_easy_cleanup", f.easy_cleanup, failure) &&
                     bind(library, "curl_easy_strerror", f.easy_strerror, failure) &&
                     bind(library, "curl_slist_append", f.slist_append, failure) &&
                     bind(library, "curl_slist_free_all", f.slist_free_all, failure);
  if (bound && f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    failure = "cannot initialise " + std::string(curl_soname);
  }
  return loaded;
}

}  // namespace

const curl_library* load_curl(std::string& why) {
  static const loaded_curl loaded = open_curl();
  if (!loaded.failure.empty()) {
    why = loaded.failure;
    return nullptr;
  }
  return &loaded.functions;
}

}  // namespace nimbra::platform
