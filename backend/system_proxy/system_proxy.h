#pragma once

#include <cstdint>
#include <string>

#include "platform/expected.h"

// The current user's system proxy: the Internet Settings in the registry and WinINet's notice of
// their change.
namespace nimbra::system_proxy {

struct SystemProxy {
  std::string host;
  std::uint16_t port = 0;
  std::string bypass;
  bool enabled = false;
};

// Writes ProxyEnable, ProxyServer ("host:port") and ProxyOverride (the bypass), in that order, and
// then notifies WinINet (options 39, then 37). A failed step fails with its fixed text; the writes
// before it stay, and WinINet is not notified.
expected<void> set_system_proxy(SystemProxy proxy);

// Writes ProxyEnable 0 alone, then notifies WinINet; the other two values stay as they are.
expected<void> unset_system_proxy();

// Resets the proxy as unset_system_proxy does and keeps it off for the rest of the run: a set
// under way ends before the reset, and every later set fails with "ERROR: The program is
// quitting". The quit job calls it.
expected<void> unset_system_proxy_for_quit();

// Lets sets through again after unset_system_proxy_for_quit, for a new run in the same process
// (the test suites start one per test).
void reopen_system_proxy();

}  // namespace nimbra::system_proxy
