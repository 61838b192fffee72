#pragma once

#include <boost/asio/awaitable.hpp>

namespace nimbra::main {

// Undoes what the program changed outside itself before the process ends: resets the system
// proxy, then stops Xray and singbox (mihomo keeps running). No failed step stops it. Afterwards
// the proxy cannot be set and Xray and singbox cannot be started any more.
boost::asio::awaitable<void> cleanup_before_quit();

}  // namespace nimbra::main
