/*
 * Assembles the desktop shell the program runs. This covers a tray menu with Show/Hide and Quit,
 * one main window, the embedded icons and page assets, and a link pattern. It also wires the
 * handlers for tray, window, command and run events. app_main builds the app from that builder and
 * hands control to its run loop. If the build fails, it prints the error to standard error and
 * returns EXIT_FAILURE.
 */
#include "main/app_main.h"

#include <cstdlib>
#include <iostream>

#include "main/command_table.h"
#include "main/handlers.h"
#include "platform/app_identity.h"
#include "shell/asset_lookup.h"
#include "text/log_line.h"

namespace nimbra::main {
namespace {

constexpr const char* product_name = "Nimbra VPN";
constexpr const char* link_pattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// Matches the asset by exact path and decompresses it. A failed decompression keeps scanning later
// assets; no match gives an empty vector.
std::vector<unsigned char> picture(std::string_view path) {
  for (const auto& asset : embedded_pictures()) {
    if (asset.path == path) {
      auto bytes = shell::decompress_asset(asset);
      if (bytes) {
        return {bytes->begin(), bytes->end()};
      }
    }
  }
  return {};
}

shell::tray_settings tray() {
  shell::tray_settings settings;
  settings.menu = {{"hideshow", "Show/Hide"}, {"", "", true}, {"quit", "Quit"}};
  settings.icon_path = "icons/tray.png";
  settings.icon_png = picture("/tray.png");
  settings.tooltip = product_name;
  return settings;
}

commands::window_options main_window() {
  commands::window_options wanted;
  wanted.label = "main";
  wanted.page = "index.html";
  wanted.title = product_name;
  // Minimum and maximum share the width of 350, so resizing can change only the height, between
  // 600 and 750.
  wanted.size = commands::window_size{350, 650};
  wanted.min_size = commands::window_size{350, 600};
  wanted.max_size = commands::window_size{350, 750};
  wanted.resizable = true;
  wanted.centred = false;
  wanted.visible = true;
  return wanted;
}

shell::app_settings compiled_settings() {
  shell::app_settings settings;
  settings.identifier = platform::app_identifier;
  settings.package = {
      product_name,
      {platform::app_version_major, platform::app_version_minor, platform::app_version_patch}};
  settings.windows = {main_window()};
  settings.window_icon_png = picture("/icon.png");
  settings.assets = shell::embedded_page_assets();
  settings.link_pattern = link_pattern;
  return settings;
}

}  // namespace

shell::app_builder configured_app() {
  shell::app_builder builder;
  builder.tray(tray());
  log::info("nimbra", "Created tray");
  builder.on_tray_event(&handle_tray_event)
      .on_window_event(&handle_window_event)
      .invoke(&dispatch_command)
      .setup(&setup_app)
      .settings(compiled_settings());
  return builder;
}

int app_main() {
  auto app = configured_app().build();
  if (!app) {
    std::cerr << "Error building app: " << app.error() << std::endl;
    return EXIT_FAILURE;
  }
  // The run loop's result becomes the program's exit status.
  return (*app)->run(&handle_run_event);
}

}  // namespace nimbra::main
