#pragma once

#include <cstdint>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "platform/expected.h"

// The server list and its connect tests.
namespace nimbra::commands {

boost::asio::awaitable<expected<nlohmann::json>> get_servers();
boost::asio::awaitable<expected<nlohmann::json>> test_servers(std::int32_t timeout);

}  // namespace nimbra::commands
