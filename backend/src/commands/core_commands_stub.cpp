/*
 * Gives start and stop bodies that fail at once as not built yet; start ignores its server.
 */
#include "commands/core_commands.h"
#include "commands/not_built.h"

namespace nimbra::commands {

boost::asio::awaitable<expected<bool>> start(std::string) {
  co_return not_built("start");
}
boost::asio::awaitable<expected<void>> stop() {
  co_return not_built("stop");
}

}  // namespace nimbra::commands
