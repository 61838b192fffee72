/*
 * Answers open_settings with the not_built result instead of opening a window.
 */
#include "commands/not_built.h"
#include "commands/window_commands.h"

namespace nimbra::commands {

boost::asio::awaitable<expected<void>> open_settings(std::shared_ptr<shell::app_handle>) {
  co_return not_built("open_settings");
}

}  // namespace nimbra::commands
