#include "commands/app_commands.h"
#include "commands/not_built.h"

namespace nimbra::commands {

boost::asio::awaitable<expected<bool>> check_update_required() {
  co_return not_built("check_update_required");
}

}  // namespace nimbra::commands
