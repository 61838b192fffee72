/*
 * Implements the shared fixture. SetUp points the XDG data and state folders into a fresh
 * temporary directory, builds the program's configured app with a recording link opener and a
 * command hook, and waits for the main page to load. The test thread then drives the shell's event
 * loop through run_until and run_for, and page_script runs a script in a window and pumps the loop
 * until its callback fires. Calls named echo_from_worker are answered from threads kept in
 * workers_, which TearDown joins before the app is destroyed.
 */
#include "desktop_fixture.h"

#include <cstdlib>
#include <sstream>

#include <gtk/gtkx.h>

#include "main/app_main.h"
#include "main/command_table.h"

// Last: Xlib's macros (None, Bool) would break GoogleTest's headers.
#include <gdk/gdkx.h>

namespace nimbra::testing {

void desktop_test::SetUp() {
  // The variables are set before the app is built, so its folders land under the temporary root.
  // data_dir_ repeats the path the app is expected to derive under XDG_DATA_HOME.
  root_ = std::make_unique<temp_dir>();
  ::setenv("XDG_DATA_HOME", (root_->path() / "data").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (root_->path() / "state").c_str(), 1);
  data_dir_ = root_->path() / "data" / "com.nimbra.dev";

  auto builder = main::configured_app();
  builder.open_links_with([this](const std::string& address) { opened_links_.push_back(address); });
  // Every call's name is recorded before dispatch, so unknown or failing commands also appear in
  // invoked_.
  builder.invoke([this](shell::invoke_message message) {
    invoked_.push_back(message.name);
    if (message.name != "echo_from_worker") {
      main::dispatch_command(std::move(message));
      return;
    }
    // The message moves into the thread, which sleeps delay_ms (0 if absent) and then answers with
    // args "text", or null if absent, from off the main thread.
    workers_.emplace_back([message = std::move(message)] {
      std::this_thread::sleep_for(std::chrono::milliseconds(message.args.value("delay_ms", 0)));
      message.reply.ok(message.args.value("text", nlohmann::json()));
    });
  });
  auto built = builder.build();
  ASSERT_TRUE(built) << built.error();
  app_ = std::move(*built);
  ASSERT_TRUE(run_until([this] { return app_->page_loaded("main"); }));
}

void desktop_test::TearDown() {
  // Each worker must be joined before workers_ is destroyed, since destroying a joinable
  // std::thread terminates the process. The loop is pumped before and after the reset, so replies
  // posted by workers and work queued by teardown are processed.
  for (auto& worker : workers_) {
    worker.join();
  }
  run_for(std::chrono::milliseconds(50));
  app_.reset();
  run_for(std::chrono::milliseconds(50));
}

bool desktop_test::run_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    // When iterate returns false, the loop sleeps 2 ms before checking again instead of spinning.
    if (!shell::desktop_app::iterate(false)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return true;
}

void desktop_test::run_for(std::chrono::milliseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  // The limit is twice the wait, so run_until's own deadline never ends the wait before until has
  // passed.
  run_until([until] { return std::chrono::steady_clock::now() > until; }, time * 2);
}

nlohmann::json desktop_test::page_script(const std::string& label, const std::string& body) {
  std::optional<expected<std::string>> result;
  app_->evaluate(label, body, [&result](expected<std::string> r) { result = std::move(r); });
  if (!run_until([&result] { return result.has_value(); })) {
    ADD_FAILURE() << "the script did not finish: " << body;
    return nullptr;
  }
  if (!*result) {
    ADD_FAILURE() << "the script failed: " << result->error();
    return nullptr;
  }
  // The script's result text is parsed as JSON, for example "true" becomes the boolean true.
  return nlohmann::json::parse(**result);
}

std::vector<GtkWindow*> desktop_test::windows_titled(const std::string& title) const {
  std::vector<GtkWindow*> found;
  GList* all = gtk_window_list_toplevels();
  for (GList* it = all; it != nullptr; it = it->next) {
    GtkWindow* window = GTK_WINDOW(it->data);
    if (GTK_IS_PLUG(window)) {
      continue;  // the tray icon
    }
    const char* text = gtk_window_get_title(window);
    if (text != nullptr && title == text) {
      found.push_back(window);
    }
  }
  g_list_free(all);
  return found;
}

std::string desktop_test::tray_host_presence() {
  GdkDisplay* display = gdk_display_get_default();
  // The selection is named per screen; on screen 0 it is _NET_SYSTEM_TRAY_S0.
  const std::string selection =
      "_NET_SYSTEM_TRAY_S" +
      std::to_string(gdk_x11_screen_get_screen_number(gdk_display_get_default_screen(display)));
  const Window owner =
      XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display),
                         gdk_x11_get_xatom_by_name_for_display(display, selection.c_str()));
  if (owner == None) {
    return "no tray host: " + selection + " has no owner";
  }
  std::ostringstream text;
  text << "a tray host owns " << selection << " (window 0x" << std::hex << owner << ")";
  return text.str();
}

}  // namespace nimbra::testing
