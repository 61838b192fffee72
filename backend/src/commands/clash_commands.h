/*
 * Declares the command that checks and stores the subscription's load-balancing support.
 */
#pragma once

#include <boost/asio/awaitable.hpp>

#include "platform/expected.h"

namespace nimbra::commands {

boost::asio::awaitable<expected<bool>> check_auto_support();

}  // namespace nimbra::commands
