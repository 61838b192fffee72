/*
 * Opens the settings window through the app handle. A creation error whose text contains "exists"
 * is taken to mean the window is already open, so it is looked up by its label and shown. Any
 * other creation error is logged and reported with a fixed text.
 */
#include "commands/window_commands.h"

#include <string>

#include "text/log_line.h"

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
  // An existing window is recognised only by this substring in the error text.
  if (created.error().find("exists") == std::string::npos) {
    log::error("nimbra::commands", "Failed to Create Window {}",
               log::failure_text(created.error()));
    co_return unexpected(std::string("Failed to create Window"));
  }
  auto window = app->get_window("settings");
  if (!window) {
    co_return unexpected(std::string("the window settings exists but cannot be found"));
  }
  if (auto shown = window->show(); !shown) {
    // Whatever log::error returns becomes the error the caller receives.
    co_return unexpected(log::error("nimbra::commands", "Failed to Create Window: {}",
                                    log::failure_text(shown.error())));
  }
  co_return expected<void>{};
}

}  // namespace nimbra::commands
