#pragma once

#include <boost/asio/awaitable.hpp>

#include "platform/expected.h"

// Forgets the subscription and every converted server (the page's log-out).
namespace nimbra::commands {

// Removes the folder "servers" and the settings file from the data folder; failures are ignored.
boost::asio::awaitable<expected<void>> clear();

}  // namespace nimbra::commands
