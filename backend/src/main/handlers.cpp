#include "main/handlers.h"

#include <boost/asio/awaitable.hpp>
#include <iostream>

#include "main/init_app.h"
#include "main/quit_job.h"
#include "platform/async_runtime.h"
#include "shell/process_end.h"
#include "text/log_line.h"

namespace nimbra::main {

namespace {

[[noreturn]] void quit() {
  platform::block_on(cleanup_before_quit());
  shell::end_process(0);
}

// The window's own state decides: the desktop may have shown or minimised it since the last
// toggle (a minimised window restored from a taskbar).
void toggle_main_window(commands::app_handle& app) {
  auto window = app.get_window("main");
  if (!window) {
    return;
  }
  if (window->is_visible() && !window->is_minimized()) {
    (void)window->hide();
  } else {
    (void)window->show();
  }
}

// Without the tray icon nothing could show a hidden main window again: it comes back minimised.
void show_main_window_minimised(commands::app_handle& app) {
  auto window = app.get_window("main");
  if (!window || window->is_visible()) {
    return;
  }
  log::info("nimbra", "Tray icon lost: main window shown minimised");
  (void)window->show();
  (void)window->minimize();
}

}  // namespace

expected<void> setup_app(std::shared_ptr<commands::app_handle> app) {
  if (auto started = platform::block_on(init_app(std::move(app))); !started) {
    std::cerr << started.error() << std::endl;
    shell::end_process(EXIT_FAILURE);
  }
  return {};
}

void handle_tray_event(commands::app_handle& app, const shell::tray_event& event) {
  using kind = shell::tray_event::kind;
  if (event.what == kind::left_click) {
    log::info("nimbra", "Left click on tray");
    toggle_main_window(app);
  } else if (event.what == kind::menu_item && event.item_id == "hideshow") {
    log::info("nimbra", "Hide from tray");
    toggle_main_window(app);
  } else if (event.what == kind::menu_item && event.item_id == "quit") {
    log::info("nimbra", "Quit from tray");
    quit();
  } else if (event.what == kind::icon_lost) {
    show_main_window_minimised(app);
  }
}

void handle_window_event(commands::app_handle& app, shell::window_event& event) {
  if (event.what() != shell::window_event::kind::close_requested) {
    return;
  }
  event.prevent_close();
  if (event.window().label() != "main") {
    (void)event.window().hide();
    return;
  }
  // Without a tray host nothing could show a hidden main window again.
  if (app.tray_icon_shown()) {
    (void)event.window().hide();
  } else {
    (void)event.window().minimize();
  }
}

void handle_run_event(commands::app_handle&, const shell::run_event& event) {
  if (event.what == shell::run_event::kind::exit) {
    std::cout << "Quit from RunEvent" << std::endl;
    quit();
  }
}

}  // namespace nimbra::main
