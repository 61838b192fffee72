#include <csignal>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <sys/wait.h>

#include "desktop_fixture.h"
#include "platform/log.h"

// Last: Xlib's macros (None, Bool) would break GoogleTest's headers.
#include <gdk/gdkx.h>

namespace nimbra::testing {
namespace {

using namespace std::chrono_literals;

// Does a window manager's part in minimising, which Xvfb lacks: a window that asks to be iconified
// (WM_CHANGE_STATE, as gtk_window_iconify sends it to the root window) is unmapped, as a window
// manager would, and GDK then reports it iconified.
class iconify_stand_in {
 public:
  iconify_stand_in() {
    GdkWindow* root = gdk_get_default_root_window();
    gdk_window_set_events(
        root, static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_SUBSTRUCTURE_MASK));
    gdk_window_add_filter(nullptr, &filter, this);
  }
  ~iconify_stand_in() { gdk_window_remove_filter(nullptr, &filter, this); }
  iconify_stand_in(const iconify_stand_in&) = delete;
  iconify_stand_in& operator=(const iconify_stand_in&) = delete;

  int requests = 0;

 private:
  static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer self) {
    auto* event = static_cast<XEvent*>(native);
    GdkDisplay* display = gdk_display_get_default();
    if (event->type != ClientMessage ||
        event->xclient.message_type !=
            gdk_x11_get_xatom_by_name_for_display(display, "WM_CHANGE_STATE") ||
        event->xclient.data.l[0] != IconicState) {
      return GDK_FILTER_CONTINUE;
    }
    XUnmapWindow(GDK_DISPLAY_XDISPLAY(display), event->xclient.window);
    ++static_cast<iconify_stand_in*>(self)->requests;
    return GDK_FILTER_REMOVE;
  }
};

// A tray host started on the test's display; ended with the object.
class tray_host {
 public:
  tray_host() {
    const char* argv[] = {"trayer",      "--edge",   "top",     "--align", "right",
                          "--widthtype", "pixel",    "--width", "120",     "--heighttype",
                          "pixel",       "--height", "28",      nullptr};
    const auto flags =
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                 G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
    if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, flags, nullptr, nullptr, &pid_,
                       nullptr)) {
      pid_ = 0;
    }
  }
  ~tray_host() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  tray_host(const tray_host&) = delete;
  tray_host& operator=(const tray_host&) = delete;

  bool started() const { return pid_ > 0; }

 private:
  GPid pid_ = 0;
};

// The main window on a display without a tray host (with_display --no-tray-host), as in a desktop
// session that has none.
class without_tray_host : public desktop_test {
 protected:
  void SetUp() override {
    const char* host = std::getenv("NIMBRA_TRAY_HOST");
    if (host == nullptr || std::string_view(host) != "none") {
      GTEST_SKIP() << "needs a display without a tray host (with_display --no-tray-host)";
    }
    desktop_test::SetUp();
  }

  GtkWindow* main_window() const { return windows_titled("Nimbra VPN").at(0); }

  bool iconified() const {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(main_window()));
    return (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  }

  bool on_screen() const {
    return gtk_widget_get_mapped(GTK_WIDGET(main_window())) && !iconified();
  }

  // Maps the minimised window again, as a window manager does when a taskbar restores it.
  void restore_from_taskbar() const {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(main_window()));
    XMapWindow(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window));
  }

  bool icon_shown_by(const tray_host& host) {
    return host.started() && run_until([this] { return app_->handle()->tray_icon_shown(); });
  }
};

TEST_F(without_tray_host, closing_minimises_the_main_window_until_a_tray_host_shows_the_icon) {
  iconify_stand_in desktop;
  auto window = app_->handle()->get_window("main");
  ASSERT_TRUE(window);
  ASSERT_FALSE(app_->handle()->tray_icon_shown());

  app_->request_close("main");
  ASSERT_TRUE(run_until([this] { return iconified(); })) << "the window was not minimised";
  EXPECT_EQ(desktop.requests, 1);
  EXPECT_TRUE(window->is_visible()) << "a minimised window is not hidden";
  EXPECT_TRUE(window->is_minimized());
  EXPECT_EQ(windows_titled("Nimbra VPN").size(), 1u) << "the close was not vetoed";

  tray_host host;
  ASSERT_TRUE(icon_shown_by(host))
      << "the icon did not appear in the tray host; " << tray_host_presence();

  app_->emit_tray_event({shell::tray_event::kind::menu_item, "hideshow"});
  EXPECT_TRUE(run_until([this] { return on_screen(); })) << "Show/Hide did not show it";

  app_->request_close("main");
  run_for(50ms);
  EXPECT_FALSE(window->is_visible()) << "with the icon shown, closing hides the window";
  EXPECT_EQ(desktop.requests, 1);
  app_->emit_tray_event({shell::tray_event::kind::left_click, {}});
  EXPECT_TRUE(run_until([this] { return on_screen(); }));
}

TEST_F(without_tray_host,
       restored_from_a_taskbar_the_main_window_is_hidden_by_the_first_show_hide) {
  iconify_stand_in desktop;
  auto window = app_->handle()->get_window("main");
  app_->request_close("main");
  ASSERT_TRUE(run_until([this] { return iconified(); })) << "the window was not minimised";
  tray_host host;
  ASSERT_TRUE(icon_shown_by(host))
      << "the icon did not appear in the tray host; " << tray_host_presence();

  restore_from_taskbar();
  ASSERT_TRUE(run_until([this] { return on_screen(); })) << "the window was not restored";
  app_->emit_tray_event({shell::tray_event::kind::menu_item, "hideshow"});
  EXPECT_FALSE(window->is_visible()) << "Show/Hide raised the restored window instead of hiding it";
  app_->emit_tray_event({shell::tray_event::kind::menu_item, "hideshow"});
  EXPECT_TRUE(run_until([this] { return on_screen(); }));
}

TEST_F(without_tray_host, a_tray_host_that_ends_while_the_main_window_is_hidden_brings_it_back) {
  iconify_stand_in desktop;
  auto window = app_->handle()->get_window("main");
  auto host = std::make_unique<tray_host>();
  ASSERT_TRUE(icon_shown_by(*host))
      << "the icon did not appear in the tray host; " << tray_host_presence();
  app_->request_close("main");
  run_for(50ms);
  ASSERT_FALSE(window->is_visible()) << "with the icon shown, closing hides the window";

  // The display unmaps the window before the host ends: GDK takes an unmap that it reads after the
  // window is shown again for a minimise, and would report one before the request for it came.
  gdk_display_sync(gdk_display_get_default());
  host.reset();
  EXPECT_TRUE(run_until([&window] { return window->is_visible(); }))
      << "the window stayed hidden without a tray icon";
  EXPECT_TRUE(run_until([this] { return iconified(); })) << "it came back minimised";
  EXPECT_EQ(desktop.requests, 1);
  EXPECT_EQ(log_messages(log::installed_file()).back(),
            "Tray icon lost: main window shown minimised");

  restore_from_taskbar();
  ASSERT_TRUE(run_until([this] { return on_screen(); }));
  app_->request_close("main");
  EXPECT_TRUE(run_until([this] { return iconified(); }))
      << "without the icon, closing minimises the window again";
}

}  // namespace
}  // namespace nimbra::testing
