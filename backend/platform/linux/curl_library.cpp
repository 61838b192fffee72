#include "platform/linux/curl_library.h"

#include <dlfcn.h>

namespace nimbra::platform {
namespace {

constexpr const char* curl_soname = "libcurl.so.4";

struct loaded_curl {
  curl_library functions{};
  std::string failure;
};

// The oldest libcurl that knows every option the client sets: one that ignored the protocol
// limits or the built-in roots would fetch with weaker checks than asked for.
constexpr unsigned oldest_version = 0x075500;  // 7.85.0

template <typename Function>
bool bind_symbol(void* library, const char* name, Function& slot, std::string& failure) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) {
    failure = std::string(curl_soname) + " has no " + name;
    return false;
  }
  slot = reinterpret_cast<Function>(symbol);
  return true;
}

bool bind_all(void* library, curl_library& f, std::string& failure) {
  return bind_symbol(library, "curl_version_info", f.version_info, failure) &&
         bind_symbol(library, "curl_global_init", f.global_init, failure) &&
         bind_symbol(library, "curl_easy_init", f.easy_init, failure) &&
         bind_symbol(library, "curl_easy_setopt", f.easy_setopt, failure) &&
         bind_symbol(library, "curl_easy_perform", f.easy_perform, failure) &&
         bind_symbol(library, "curl_easy_getinfo", f.easy_getinfo, failure) &&
         bind_symbol(library, "curl_easy_cleanup", f.easy_cleanup, failure) &&
         bind_symbol(library, "curl_easy_strerror", f.easy_strerror, failure) &&
         bind_symbol(library, "curl_slist_append", f.slist_append, failure) &&
         bind_symbol(library, "curl_slist_free_all", f.slist_free_all, failure);
}

// Returns why the bound library cannot serve, or an empty text.
std::string unusable(const curl_library& f) {
  const curl_version_info_data* info = f.version_info(CURLVERSION_NOW);
  if (info == nullptr || info->version_num < oldest_version) {
    return std::string(curl_soname) + " is older than 7.85.0" +
           (info != nullptr && info->version != nullptr ? std::string(" (") + info->version + ")"
                                                        : std::string());
  }
  const CURLcode started = f.global_init(CURL_GLOBAL_DEFAULT);
  if (started != CURLE_OK) {
    return "cannot initialise " + std::string(curl_soname) + ": " + f.easy_strerror(started);
  }
  return {};
}

loaded_curl open_curl() {
  loaded_curl loaded;
  void* library = dlopen(curl_soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    // dlerror() names the library itself.
    loaded.failure =
        std::string("cannot load libcurl: ") + (reason != nullptr ? reason : curl_soname);
    return loaded;
  }
  if (!bind_all(library, loaded.functions, loaded.failure)) {
    dlclose(library);
    return loaded;
  }
  loaded.failure = unusable(loaded.functions);
  if (!loaded.failure.empty()) {
    dlclose(library);
  }
  // Otherwise never closed: the functions stay bound for the process's life.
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
