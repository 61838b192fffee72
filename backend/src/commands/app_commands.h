#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "platform/expected.h"

// The commands that serve the application rather than the servers.
namespace nimbra::commands {

boost::asio::awaitable<expected<bool>> check_update_required();
boost::asio::awaitable<expected<std::string>> get_logs();
boost::asio::awaitable<expected<bool>> get_new();
boost::asio::awaitable<expected<bool>> check_permissions();

}  // namespace nimbra::commands
