/*
 * Both proxy commands return not_built's result, naming the command, and touch no proxy setting.
 */
#include "commands/not_built.h"
#include "utils/proxy_commands.h"

namespace nimbra::commands {

boost::asio::awaitable<expected<void>> set_proxy() {
  co_return not_built("set_proxy");
}
boost::asio::awaitable<expected<void>> unset_proxy() {
  co_return not_built("unset_proxy");
}

}  // namespace nimbra::commands
