#pragma once

#include <memory>

#include <boost/asio/awaitable.hpp>

#include "platform/expected.h"
#include "shell/app_handle.h"

namespace nimbra::commands {

// Opens the settings window, or shows it again when it exists.
boost::asio::awaitable<expected<void>> open_settings(std::shared_ptr<shell::app_handle> app);

}  // namespace nimbra::commands
