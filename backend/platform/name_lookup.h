#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "platform/expected.h"

namespace nimbra::platform {

// Resolves `host` into the TCP endpoints for `port` with the machine's own resolver configuration.
// Each lookup starts at once and runs beside every other, sharing nothing with them. Cancelling
// the awaiting side ends the lookup: it resumes at once and holds nothing afterwards that a later
// lookup needs.
boost::asio::awaitable<expected<std::vector<boost::asio::ip::tcp::endpoint>>> look_up_tcp(
    std::string host, std::uint16_t port);

}  // namespace nimbra::platform
