#pragma once

#include <boost/asio/awaitable.hpp>

#include "platform/expected.h"

// Point the system proxy at the running core, and away again.
namespace nimbra::commands {

boost::asio::awaitable<expected<void>> set_proxy();
boost::asio::awaitable<expected<void>> unset_proxy();

}  // namespace nimbra::commands
