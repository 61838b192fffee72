#include "commands/window_commands.h"

#include <string>

#include "platform/log.h"

namespace nimbra::commands {

boost::asio::awaitable<expected<void>> open_settings(std::shared_ptr<app_handle> app) {
  window_options wanted;
  wanted.label = "settings";
  wanted.page = "settings";
  wanted.title = "Nimbra VPN - Settings";
  wanted.fullscreen = false;
  wanted.resizable = true;
  wanted.centred = true;
  auto created = app->create_window(wanted);
  if (created) {
    co_return expected<void>{};
  }
  if (created.error().find("exists") == std::string::npos) {
    log::error("nimbra::commands", "Failed to Create Window " + created.error());
    co_return unexpected(std::string("Failed to create Window"));
  }
  auto window = app->get_window("settings");
  if (!window) {
    co_return unexpected(std::string("the window settings exists but cannot be found"));
  }
  if (auto shown = window->show(); !shown) {
    const std::string line = "Failed to Create Window: " + shown.error();
    log::error("nimbra::commands", line);
    co_return unexpected(line);
  }
  co_return expected<void>{};
}

}  // namespace nimbra::commands
