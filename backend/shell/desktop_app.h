#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "commands/app_handle.h"
#include "platform/expected.h"
#include "shell/asset_table.h"
#include "shell/invoke_message.h"
#include "shell/shell_events.h"

// The desktop shell: one event loop on the main thread, windows with a web view each, a tray icon
// with a menu, the page files served on the application's own origin and the command bridge.
namespace nimbra::shell {

struct semantic_version {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
};

struct package_info {
  std::string product_name;
  semantic_version version;
};

// One entry of the tray menu: an item with an id and a title, or a separator.
struct menu_entry {
  std::string id;
  std::string title;
  bool separator = false;
};

struct tray_settings {
  std::vector<menu_entry> menu;
  std::string icon_path;  // where the picture comes from, as the settings name it
  std::vector<unsigned char> icon_png;
  std::string tooltip;
};

// Everything fixed at build time.
struct app_settings {
  std::string identifier;
  package_info package;
  std::vector<commands::window_options> windows;  // created while the application is built
  std::vector<unsigned char> window_icon_png;
  asset_table assets;
  std::string link_pattern;  // a "_blank" link is opened outside only when it matches
};

class desktop_app;

using tray_handler = std::function<void(commands::app_handle&, const tray_event&)>;
using window_handler = std::function<void(commands::app_handle&, window_event&)>;
using invoke_handler = std::function<void(invoke_message)>;
using setup_hook = std::function<expected<void>(std::shared_ptr<commands::app_handle>)>;
using run_handler = std::function<void(commands::app_handle&, const run_event&)>;
// Opens an address with the system's default handler.
using link_opener = std::function<void(const std::string&)>;

// Collects the shell's configuration; build() makes the application.
class app_builder {
 public:
  app_builder& tray(tray_settings settings);
  app_builder& on_tray_event(tray_handler handler);
  app_builder& on_window_event(window_handler handler);
  app_builder& invoke(invoke_handler handler);
  app_builder& setup(setup_hook hook);
  app_builder& settings(app_settings settings);
  // Replaces the system's link opener (tests record what would be opened).
  app_builder& open_links_with(link_opener opener);

  // Opens the display, creates the windows of the settings and the tray, then calls the set-up
  // hook. Fails with the cause when any of it fails.
  expected<std::unique_ptr<desktop_app>> build();

 private:
  friend class desktop_app;
  std::optional<tray_settings> tray_;
  tray_handler tray_handler_;
  window_handler window_handler_;
  invoke_handler invoke_handler_;
  setup_hook setup_hook_;
  app_settings settings_;
  link_opener link_opener_;
};

class desktop_app {
 public:
  struct impl;
  explicit desktop_app(std::shared_ptr<impl> state);
  ~desktop_app();
  desktop_app(const desktop_app&) = delete;
  desktop_app& operator=(const desktop_app&) = delete;

  std::shared_ptr<commands::app_handle> handle() const;

  // Runs the event loop until the process is asked to end (SIGTERM, SIGINT, SIGHUP, the end of
  // the desktop session or quit()); every run event goes to `handler`, exit last. Returns 0 when
  // the handler did not end the process itself.
  int run(run_handler handler);

  // Ends the event loop as a signal would. May be called from any thread.
  void quit();

  // Runs `script` as the body of an async function in the page of the window `label` (so it may
  // await) and hands its result, as JSON text, or the failure to `done` on the event-loop thread.
  void evaluate(const std::string& label, const std::string& script,
                std::function<void(expected<std::string>)> done);

  // Returns whether the first load of the window's page has finished.
  bool page_loaded(const std::string& label) const;

  // Emits a tray event as a click of the tray host would (for tools that drive the shell).
  void emit_tray_event(const tray_event& event);

  // Asks the window to close, as its close button does.
  void request_close(const std::string& label);

  // Runs one iteration of the event loop, waiting when `may_block`; for tests that drive the loop
  // themselves.
  static bool iterate(bool may_block);

 private:
  std::shared_ptr<impl> state_;
};

}  // namespace nimbra::shell
