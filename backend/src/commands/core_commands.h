#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "platform/expected.h"

// The power button: start and stop the cores for the chosen server.
namespace nimbra::commands {

boost::asio::awaitable<expected<bool>> start(std::string server);
boost::asio::awaitable<expected<void>> stop();

}  // namespace nimbra::commands
