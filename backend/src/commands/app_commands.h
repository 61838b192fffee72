#pragma once

#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "platform/expected.h"
#include "shell/app_handle.h"

// The commands that serve the application rather than the servers.
namespace nimbra::commands {

boost::asio::awaitable<expected<bool>> check_update_required();
boost::asio::awaitable<expected<std::string>> get_logs();
boost::asio::awaitable<expected<bool>> get_new();
boost::asio::awaitable<expected<bool>> check_permissions();
boost::asio::awaitable<expected<void>> clear();
boost::asio::awaitable<expected<void>> open_settings(std::shared_ptr<shell::app_handle> app);

}  // namespace nimbra::commands
