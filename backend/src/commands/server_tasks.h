#pragma once

#include <cstdint>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "commands/server_channel.h"
#include "platform/expected.h"

// The per-server tasks of the server list; each sends one record and ends.
namespace nimbra::commands {

// Sends the server untested (speed 0).
boost::asio::awaitable<expected<void>> list_server_task(std::int32_t id, std::string name,
                                                        std::string domain, std::uint16_t port,
                                                        sending_end sender);

// Sends the server with its measured connect time.
boost::asio::awaitable<expected<void>> test_server_task(std::int32_t id, std::string name,
                                                        std::string domain, std::uint16_t port,
                                                        std::int32_t timeout, sending_end sender);

}  // namespace nimbra::commands
