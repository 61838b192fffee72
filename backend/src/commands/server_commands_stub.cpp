/*
 * Answers both server-list commands with the not_built result named after each command instead of
 * a server list.
 */
#include "commands/not_built.h"
#include "commands/server_commands.h"

namespace nimbra::commands {

boost::asio::awaitable<expected<nlohmann::json>> get_servers() {
  co_return not_built("get_servers");
}
boost::asio::awaitable<expected<nlohmann::json>> test_servers(std::int32_t) {
  co_return not_built("test_servers");
}

}  // namespace nimbra::commands
