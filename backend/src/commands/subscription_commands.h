#pragma once

#include <cstdint>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "platform/expected.h"

// The subscription, the hand-added links and the selected server.
namespace nimbra::commands {

boost::asio::awaitable<expected<bool, bool>> add_sub(std::string sub);
boost::asio::awaitable<expected<std::string, bool>> get_sub();
boost::asio::awaitable<expected<bool, bool>> update_sub();
boost::asio::awaitable<expected<bool>> add_server(std::string s);
boost::asio::awaitable<expected<void>> set_selected_server(std::string server);
boost::asio::awaitable<expected<std::string>> get_selected_server();

// Answered at once, on the thread that dispatches the call.
expected<nlohmann::json> get_manual_servers();
expected<void> delete_manual_server(std::uint64_t server);

}  // namespace nimbra::commands
