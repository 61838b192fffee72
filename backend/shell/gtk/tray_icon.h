#pragma once

#include <functional>

#include <gtk/gtk.h>

#include "shell/desktop_app.h"
#include "shell/gtk/g_object_ptr.h"

namespace nimbra::shell::gtk {

// The tray icon (a GtkStatusIcon: it reports left, right and double clicks apart) with its menu,
// which it opens itself on a right click. Every click becomes a tray event.
class tray_icon {
 public:
  using event_sink = std::function<void(const tray_event&)>;

  tray_icon(const tray_settings& settings, GdkPixbuf* picture, event_sink sink);
  ~tray_icon();
  tray_icon(const tray_icon&) = delete;
  tray_icon& operator=(const tray_icon&) = delete;

  void emit(const tray_event& event) const { sink_(event); }
  bool embedded() const;

 private:
  static void on_activate(GObject*, gpointer self);
  static void on_popup_menu(GObject*, guint button, guint time, gpointer self);
  static gboolean on_button_press(GObject*, GdkEventButton* event, gpointer self);
  static void on_item(GtkMenuItem* item, gpointer self);
  static void on_embedded_changed(GObject*, GParamSpec*, gpointer self);

  g_object_ptr<GObject> icon_;  // the GtkStatusIcon
  g_object_ptr<GtkWidget> menu_;
  event_sink sink_;
};

}  // namespace nimbra::shell::gtk
