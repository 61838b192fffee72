#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "platform/expected.h"

namespace nimbra::platform {

// Resolves `host` into the TCP endpoints for `port`. The system's resolver blocks, so lookups run
// on a small pool of their own, many at once; the awaiting side can be cancelled at any time and
// then resumes at once, while an abandoned lookup finishes on the pool and is dropped.
boost::asio::awaitable<expected<std::vector<boost::asio::ip::tcp::endpoint>>> look_up_tcp(
    std::string host, std::uint16_t port);

}  // namespace nimbra::platform
