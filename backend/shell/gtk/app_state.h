#pragma once

#include <map>
#include <memory>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/desktop_app.h"
#include "shell/gtk/g_object_ptr.h"

// The shell's state on the event-loop thread. Everything here is touched on that thread only.
namespace nimbra::shell::gtk {

inline constexpr std::string_view app_scheme = "nimbra";
inline constexpr std::string_view app_origin = "nimbra://localhost";

class tray_icon;

// One window with its web view.
struct app_window {
  std::string label;
  GtkWidget* window = nullptr;  // owned by GTK as a toplevel; nullptr once destroyed
  WebKitWebView* view = nullptr;
  g_object_ptr<WebKitUserContentManager> content;
  bool loaded = false;  // the first load of its page has finished
  desktop_app::impl* owner = nullptr;
};

}  // namespace nimbra::shell::gtk

namespace nimbra::shell {

struct desktop_app::impl : std::enable_shared_from_this<desktop_app::impl> {
  app_settings settings;
  tray_handler on_tray;
  window_handler on_window;
  invoke_handler on_invoke;
  link_opener open_link;
  run_handler on_run;

  gtk::g_object_ptr<WebKitWebContext> context;
  std::map<std::string, std::shared_ptr<gtk::app_window>, std::less<>> windows;
  std::unique_ptr<gtk::tray_icon> tray;
  std::shared_ptr<commands::app_handle> handle;
  GMainLoop* loop = nullptr;
  bool exit_delivered = false;

  ~impl();

  // Creates a window with its web view and starts loading its page.
  expected<void> create_window(const commands::window_options& wanted);
  std::shared_ptr<commands::window_handle> window_handle_for(const std::string& label);
  bool tray_icon_shown() const;
  void deliver_tray_event(const tray_event& event);
  // Hands a window event to the window handler, then to the run handler; returns whether a close
  // was vetoed.
  bool deliver_window_event(window_event::kind what, const std::string& label);
  void deliver_run_event(run_event event);
  // Ends the run loop: exit requested now, exit once the loop has ended.
  void request_exit();
  void forget_window(const std::string& label);
};

}  // namespace nimbra::shell
