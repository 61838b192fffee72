#pragma once

#include <memory>

#include <boost/asio/awaitable.hpp>

#include "commands/app_handle.h"
#include "platform/expected.h"

namespace nimbra::commands {

// Opens the settings window, or shows it again when it exists.
boost::asio::awaitable<expected<void>> open_settings(std::shared_ptr<app_handle> app);

}  // namespace nimbra::commands
