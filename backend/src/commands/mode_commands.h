/*
 * Declares the commands that switch Clash mode and TUN mode on or off and report their state,
 * which start and stop read as flags.
 */
#pragma once

#include <boost/asio/awaitable.hpp>

#include "platform/expected.h"

// The connection-mode flags "is_clash" and "is_tun".
namespace nimbra::commands {

boost::asio::awaitable<expected<void>> enable_clash();
boost::asio::awaitable<expected<void>> disable_clash();
boost::asio::awaitable<expected<bool>> is_clash();
boost::asio::awaitable<expected<void>> enable_tun();
boost::asio::awaitable<expected<void>> disable_tun();
boost::asio::awaitable<expected<bool>> is_tun();

}  // namespace nimbra::commands
