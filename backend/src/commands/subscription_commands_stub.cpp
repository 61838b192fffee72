/*
 * Answers every subscription command without doing its work. add_sub, get_sub and update_sub fail
 * with unexpected(false), which matches their bool error type. The other commands return the
 * not_built result named after the command, and none of them reads or writes the settings.
 */
#include "commands/not_built.h"
#include "commands/subscription_commands.h"

namespace nimbra::commands {

boost::asio::awaitable<expected<bool, bool>> add_sub(std::string) {
  co_return unexpected(false);
}
boost::asio::awaitable<expected<std::string, bool>> get_sub() {
  co_return unexpected(false);
}
boost::asio::awaitable<expected<bool, bool>> update_sub() {
  co_return unexpected(false);
}
boost::asio::awaitable<expected<bool>> add_server(std::string) {
  co_return not_built("add_server");
}
boost::asio::awaitable<expected<void>> set_selected_server(std::string) {
  co_return not_built("set_selected_server");
}
boost::asio::awaitable<expected<std::string>> get_selected_server() {
  co_return not_built("get_selected_server");
}
expected<nlohmann::json> get_manual_servers() {
  return not_built("get_manual_servers");
}
expected<void> delete_manual_server(std::uint64_t) {
  return not_built("delete_manual_server");
}

}  // namespace nimbra::commands
