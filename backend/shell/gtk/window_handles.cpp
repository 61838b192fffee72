/*
 * Implements the command layer's application and window handles for the GTK shell. Each handle
 * keeps only a weak pointer and a copy of its label or identifier, so label() and identifier()
 * need neither the thread nor the lock. Every call that touches GTK or the application state goes
 * through call_on_ui and locks the weak pointer on the event-loop thread. An ended application or
 * a gone window is then reported as an error, false or null.
 */
#include "shell/gtk/window_handles.h"

#include "platform/app_data_dir.h"
#include "shell/gtk/ui_thread.h"

namespace nimbra::shell::gtk {
namespace {

class gtk_window_handle final : public commands::window_handle {
 public:
  // The label is copied now, so label() and the error texts still work after the window is gone.
  gtk_window_handle(const std::shared_ptr<app_window>& window)
      : window_(window), label_(window->label) {}

  std::string label() const override { return label_; }

  expected<void> show() override {
    return call_on_ui([this]() -> expected<void> {
      // Locking on the event-loop thread keeps the window state alive for the GTK calls that
      // follow.
      auto window = window_.lock();
      // The state can outlive its widget, which is then null; both cases fail alike.
      if (!window || window->window == nullptr) {
        return unexpected("the window " + label_ + " is gone");
      }
      // Showing, deiconifying and presenting brings back a hidden or a minimized window and raises
      // it.
      gtk_widget_show(window->window);
      gtk_window_deiconify(GTK_WINDOW(window->window));
      gtk_window_present(GTK_WINDOW(window->window));
      return {};
    });
  }

  expected<void> minimize() override {
    return call_on_ui([this]() -> expected<void> {
      auto window = window_.lock();
      if (!window || window->window == nullptr) {
        return unexpected("the window " + label_ + " is gone");
      }
      gtk_window_iconify(GTK_WINDOW(window->window));
      return {};
    });
  }

  expected<void> hide() override {
    return call_on_ui([this]() -> expected<void> {
      auto window = window_.lock();
      if (!window || window->window == nullptr) {
        return unexpected("the window " + label_ + " is gone");
      }
      gtk_widget_hide(window->window);
      return {};
    });
  }

  bool is_visible() const override {
    return call_on_ui([this] {
      auto window = window_.lock();
      return window && window->window != nullptr && gtk_widget_get_visible(window->window);
    });
  }

  bool is_minimized() const override {
    return call_on_ui([this] {
      auto window = window_.lock();
      // The GdkWindow exists only once the widget is realized; without it the window counts as not
      // minimized.
      GdkWindow* shown =
          window && window->window != nullptr ? gtk_widget_get_window(window->window) : nullptr;
      return shown != nullptr && (gdk_window_get_state(shown) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    });
  }

 private:
  std::weak_ptr<app_window> window_;
  std::string label_;
};

class gtk_app_handle final : public commands::app_handle {
 public:
  explicit gtk_app_handle(const std::shared_ptr<desktop_app::impl>& app)
      : app_(app), identifier_(app->settings.identifier) {}

  std::string identifier() const override { return identifier_; }

  // Needs no event-loop thread: it reads only the copied identifier and the base folder, e.g. base
  // "/home/u/.local/share" and identifier "app" give "/home/u/.local/share/app".
  expected<std::filesystem::path> app_data_dir() const override {
    auto base = platform::app_data_base_dir();
    if (!base) {
      return base;
    }
    return *base / identifier_;
  }

  expected<void> create_window(const commands::window_options& wanted) override {
    // Capturing `wanted` by reference holds because call_on_ui waits for the result before
    // returning.
    return call_on_ui([this, &wanted]() -> expected<void> {
      auto app = app_.lock();
      if (!app) {
        return unexpected(std::string("the application has ended"));
      }
      return app->create_window(wanted);
    });
  }

  std::shared_ptr<commands::window_handle> get_window(const std::string& label) override {
    return call_on_ui([this, &label]() -> std::shared_ptr<commands::window_handle> {
      auto app = app_.lock();
      // An ended application and an unknown label both give null.
      return app ? app->window_handle_for(label) : nullptr;
    });
  }

  bool tray_icon_shown() const override {
    return call_on_ui([this] {
      auto app = app_.lock();
      return app && app->tray_icon_shown();
    });
  }

 private:
  std::weak_ptr<desktop_app::impl> app_;
  std::string identifier_;
};

}  // namespace

std::shared_ptr<commands::app_handle> make_app_handle(
    const std::shared_ptr<desktop_app::impl>& app) {
  return std::make_shared<gtk_app_handle>(app);
}

std::shared_ptr<commands::window_handle> make_window_handle(
    const std::shared_ptr<app_window>& window) {
  return std::make_shared<gtk_window_handle>(window);
}

}  // namespace nimbra::shell::gtk
