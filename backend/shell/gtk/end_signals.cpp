#include "shell/gtk/end_signals.h"

#include <unistd.h>
#include <csignal>

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include "shell/process_end.h"

namespace nimbra::shell::gtk {
namespace {

// Xlib's error handler takes no user data, so the callback lives here; there is one display.
std::function<void()>& display_lost_callback() {
  static std::function<void()> callback;
  return callback;
}

int on_io_error(Display*) {
  if (display_lost_callback()) {
    display_lost_callback()();
  }
  end_process(0);
}

gboolean on_signal(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_CONTINUE;
}

}  // namespace

void watch_end_signals(std::function<void()> on_end_request) {
  // Shared by the three sources and kept for the process's life.
  auto* callback = new std::function<void()>(std::move(on_end_request));
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(signal_number, &on_signal, callback);
  }
}

void watch_display_loss(std::function<void()> on_display_lost) {
  display_lost_callback() = std::move(on_display_lost);
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
    XSetIOErrorHandler(&on_io_error);
  }
}

}  // namespace nimbra::shell::gtk
