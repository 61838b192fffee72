#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

namespace nimbra::utils {

// The domain whose entry carries the subscription's expiry date; it is never contacted.
inline constexpr std::string_view reserved_example_domain = "example.com";

// Returns the TCP connect time to `domain` and `port` in whole milliseconds (at most 32,767),
// name resolution included, or -1 when no connection was made within `timeout` seconds. A
// negative time-out sets no limit. The connection is closed at once.
boost::asio::awaitable<std::int16_t> measure_speed(std::string domain, std::uint16_t port,
                                                   std::int32_t timeout);

// Returns an elapsed connect time as a speed: whole milliseconds, at most 32,767.
std::int16_t speed_of(std::chrono::nanoseconds elapsed);

}  // namespace nimbra::utils
