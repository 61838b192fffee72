#include "shell/gtk/tray_icon.h"

#include <string>

// GtkStatusIcon is deprecated in GTK 3 but is the only tray API that tells the three clicks apart.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace nimbra::shell::gtk {
namespace {

constexpr const char* item_id_key = "nimbra-item-id";

GtkStatusIcon* status_icon(const g_object_ptr<GObject>& icon) {
  return GTK_STATUS_ICON(icon.get());
}

}  // namespace

tray_icon::tray_icon(const tray_settings& settings, GdkPixbuf* picture, event_sink sink)
    : icon_(G_OBJECT(gtk_status_icon_new_from_pixbuf(picture))),
      menu_(gtk_menu_new()),
      sink_(std::move(sink)) {
  for (const auto& entry : settings.menu) {
    GtkWidget* item = entry.separator ? gtk_separator_menu_item_new()
                                      : gtk_menu_item_new_with_label(entry.title.c_str());
    if (!entry.separator) {
      g_object_set_data_full(G_OBJECT(item), item_id_key, g_strdup(entry.id.c_str()), g_free);
      g_signal_connect(item, "activate", G_CALLBACK(on_item), this);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), item);
  }
  gtk_widget_show_all(menu_.get());

  // No gtk_status_icon_set_name: a new status icon is shown at once, and naming a shown icon
  // unrealizes and realizes its tray window while the tray host embeds it, which GDK reports as
  // a critical (an unbalanced thaw of the window's updates). The tray window keeps the program's
  // default class.
  GtkStatusIcon* icon = status_icon(icon_);
  gtk_status_icon_set_title(icon, settings.tooltip.c_str());
  gtk_status_icon_set_tooltip_text(icon, settings.tooltip.c_str());
  g_signal_connect(icon, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(icon, "popup-menu", G_CALLBACK(on_popup_menu), this);
  g_signal_connect(icon, "button-press-event", G_CALLBACK(on_button_press), this);
  g_signal_connect(icon, "notify::embedded", G_CALLBACK(on_embedded_changed), this);
  gtk_status_icon_set_visible(icon, TRUE);
}

tray_icon::~tray_icon() {
  g_signal_handlers_disconnect_by_data(icon_.get(), this);
  gtk_status_icon_set_visible(status_icon(icon_), FALSE);
  gtk_widget_destroy(menu_.get());
}

bool tray_icon::embedded() const {
  return gtk_status_icon_is_embedded(status_icon(icon_)) != FALSE;
}

void tray_icon::on_activate(GObject*, gpointer self) {
  auto& tray = *static_cast<tray_icon*>(self);
  tray.emit({tray_event::kind::left_click, {}});
}

void tray_icon::on_popup_menu(GObject*, guint button, guint time, gpointer self) {
  auto& tray = *static_cast<tray_icon*>(self);
  gtk_menu_popup(GTK_MENU(tray.menu_.get()), nullptr, nullptr, gtk_status_icon_position_menu,
                 tray.icon_.get(), button, time);
  tray.emit({tray_event::kind::right_click, {}});
}

gboolean tray_icon::on_button_press(GObject*, GdkEventButton* event, gpointer self) {
  if (event->type == GDK_2BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
    auto& tray = *static_cast<tray_icon*>(self);
    tray.emit({tray_event::kind::double_click, {}});
  }
  return FALSE;
}

void tray_icon::on_item(GtkMenuItem* item, gpointer self) {
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), item_id_key));
  static_cast<tray_icon*>(self)->emit({tray_event::kind::menu_item, id});
}

void tray_icon::on_embedded_changed(GObject*, GParamSpec*, gpointer self) {
  auto& tray = *static_cast<tray_icon*>(self);
  if (!tray.embedded()) {
    tray.emit({tray_event::kind::icon_lost, {}});
  }
}

}  // namespace nimbra::shell::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
