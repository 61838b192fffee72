/*
 * Gives check_auto_support a body that always fails as not built yet.
 */
#include "commands/clash_commands.h"
#include "commands/not_built.h"

namespace nimbra::commands {

boost::asio::awaitable<expected<bool>> check_auto_support() {
  co_return not_built("check_auto_support");
}

}  // namespace nimbra::commands
