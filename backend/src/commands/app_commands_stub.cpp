/*
 * Gives each application command, and clear, a body that fails at once with the "is not built yet"
 * text, so the page's call still settles with an error.
 */
#include "commands/app_commands.h"
#include "commands/not_built.h"

namespace nimbra::commands {

boost::asio::awaitable<expected<bool>> check_update_required() {
  co_return not_built("check_update_required");
}
boost::asio::awaitable<expected<std::string>> get_logs() {
  co_return not_built("get_logs");
}
boost::asio::awaitable<expected<bool>> get_new() {
  co_return not_built("get_new");
}
boost::asio::awaitable<expected<bool>> check_permissions() {
  co_return not_built("check_permissions");
}
boost::asio::awaitable<expected<void>> clear() {
  co_return not_built("clear");
}

}  // namespace nimbra::commands
