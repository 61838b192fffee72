/*
 * Writes the current user's Internet Settings proxy values in the registry and then tells WinINet
 * to reload them. Every public call takes the one process-wide gate lock before it touches the
 * key, so a set and a reset never interleave. The gate's closed flag is raised by the quit reset
 * and lowered by reopen_system_proxy, and it turns away sets in between. write_proxy and
 * write_reset each open the key, write in order and stop at the first failed write; they notify
 * WinINet only when every write succeeded.
 */
#include "system_proxy/system_proxy.h"

#include <mutex>
#include <string_view>
#include <utility>

#include "platform/registry.h"

namespace nimbra::system_proxy {
namespace {

namespace registry = platform::registry;

constexpr std::string_view settings_key =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Opens the key for writing values only; a failed open becomes the fixed text, with no cause
// attached.
expected<registry::key> open_settings() {
  auto key =
      registry::open_key(registry::hive::current_user, settings_key, registry::key_set_value);
  if (!key) {
    return unexpected("ERROR: Could not open subkey with flags");
  }
  return key;
}

expected<void> set_dword(registry::key& key, std::string_view name, std::uint32_t value) {
  if (!key.set_value(name, registry::value_type::dword, registry::dword_data(value))) {
    return unexpected("ERROR: Could not set value " + std::string(name));
  }
  return {};
}

expected<void> set_text(registry::key& key, std::string_view name, std::string_view value) {
  if (!key.set_value(name, registry::value_type::sz, registry::sz_data(value))) {
    return unexpected("ERROR: Could not set value " + std::string(name));
  }
  return {};
}

// The results are not looked at: the values are written whatever WinINet answers.
void notify_wininet() {
  namespace wininet = platform::wininet;
  (void)wininet::internet_set_option(wininet::option_settings_changed);
  (void)wininet::internet_set_option(wininet::option_refresh);
}

// Orders every set and reset of this process, so that a set under way when the quit job begins
// ends before the job's reset; once closed, no set gets through.
struct proxy_gate {
  std::mutex lock;
  bool closed = false;
};

proxy_gate& gate() {
  // A function-local static is built on first use, so every call shares one gate.
  static proxy_gate the_gate;
  return the_gate;
}

expected<void> write_proxy(const SystemProxy& proxy) {
  auto key = open_settings();
  if (!key) {
    return unexpected(std::move(key).error());
  }
  if (auto set = set_dword(*key, "ProxyEnable", proxy.enabled ? 1 : 0); !set) {
    return set;
  }
  if (auto set = set_text(*key, "ProxyServer", proxy.host + ":" + std::to_string(proxy.port));
      !set) {
    return set;
  }
  if (auto set = set_text(*key, "ProxyOverride", proxy.bypass); !set) {
    return set;
  }
  notify_wininet();
  key->close();
  return {};
}

expected<void> write_reset() {
  auto key = open_settings();
  if (!key) {
    return unexpected(std::move(key).error());
  }
  if (auto set = set_dword(*key, "ProxyEnable", 0); !set) {
    return set;
  }
  notify_wininet();
  key->close();
  return {};
}

}  // namespace

expected<void> set_system_proxy(SystemProxy proxy) {
  std::lock_guard held(gate().lock);
  if (gate().closed) {
    return unexpected("ERROR: The program is quitting");
  }
  return write_proxy(proxy);
}

// This reset does not look at the closed flag, so it works both before and after the quit job.
expected<void> unset_system_proxy() {
  std::lock_guard held(gate().lock);
  return write_reset();
}

expected<void> unset_system_proxy_for_quit() {
  std::lock_guard held(gate().lock);
  // The flag is raised before the write, so every later set is refused even when this reset fails.
  gate().closed = true;
  return write_reset();
}

void reopen_system_proxy() {
  std::lock_guard held(gate().lock);
  gate().closed = false;
}

}  // namespace nimbra::system_proxy
