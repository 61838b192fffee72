// The smallest window in the same web view: a GTK window holding a WebKitWebView that shows an
// empty page. With --like-program the web view gets the program's web-view settings. It reports on
// standard output when the page has loaded, then idles until killed.

#include <cstring>
#include <iostream>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/web_view_settings.h"

namespace {

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) {
    std::cout << "loaded" << std::endl;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool like_program = argc > 1 && std::strcmp(argv[1], "--like-program") == 0;
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 350, 650);
  GtkWidget* view = webkit_web_view_new();
  if (like_program) {
    nimbra::shell::gtk::apply_web_view_settings(WEBKIT_WEB_VIEW(view));
  }
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><html><body></body></html>",
                            nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
