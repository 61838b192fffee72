/*
 * Runs the desktop shell on GTK and WebKitGTK. app_builder collects handlers and settings. build()
 * opens the display, installs the display-loss and end-signal watchers, fills a shared impl,
 * serves the app scheme and bridge on a fresh web context, then makes the tray, the configured
 * windows and finally runs the set-up hook. Each app_window record is owned by impl::windows and
 * reached raw from its GTK signal handlers; on_destroy clears its widget pointers and
 * forget_window drops it, and dropping the last window requests exit. run() must follow build():
 * it installs the run handler, sends ready, runs the GMainLoop and sends exit at most once,
 * guarded by exit_delivered, which it shares with the display-loss watcher.
 */
#include "shell/desktop_app.h"

#include <cstdlib>
#include <iostream>

#include "shell/gtk/app_state.h"
#include "shell/gtk/automation.h"
#include "shell/gtk/end_signals.h"
#include "shell/gtk/page_bridge.h"
#include "shell/gtk/page_scheme.h"
#include "shell/gtk/tray_icon.h"
#include "shell/gtk/ui_thread.h"
#include "shell/gtk/web_view_guard.h"
#include "shell/gtk/web_view_settings.h"
#include "shell/gtk/window_handles.h"
#include "shell/process_end.h"

namespace nimbra::shell {
namespace {

using gtk::app_window;
using gtk::g_object_ptr;

// The default size of a window whose settings name none.
constexpr commands::window_size default_window_size{800, 600};

// An empty result means no picture: the window icon is then skipped, while build() treats it as a
// failure for the tray. The pixbuf belongs to the loader, so it is taken with a reference of its
// own before the loader is released.
g_object_ptr<GdkPixbuf> picture_from_png(const std::vector<unsigned char>& png) {
  if (png.empty()) {
    return {};
  }
  g_object_ptr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader || !gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr) ||
      !gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    return {};
  }
  return g_object_ptr<GdkPixbuf>::borrowed(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

std::string page_uri(const std::string& page) {
  const std::string origin(gtk::app_origin);
  if (page.empty() || page == "index.html" || page == "/") {
    return origin + "/";
  }
  return origin + (page.starts_with('/') ? page : "/" + page);
}

void apply_geometry(GtkWindow* window, const commands::window_options& wanted) {
  const commands::window_size size = wanted.size.value_or(default_window_size);
  gtk_window_set_default_size(window, size.width, size.height);
  // The mask tells GTK which fields of the zeroed hints are meaningful, so hints are set only when
  // a minimum or maximum size is given.
  GdkGeometry hints{};
  int mask = 0;
  if (wanted.min_size) {
    hints.min_width = wanted.min_size->width;
    hints.min_height = wanted.min_size->height;
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (wanted.max_size) {
    hints.max_width = wanted.max_size->width;
    hints.max_height = wanted.max_size->height;
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask != 0) {
    gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(mask));
  }
  gtk_window_set_resizable(window, wanted.resizable);
  gtk_window_set_position(window, wanted.centred ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  if (wanted.fullscreen) {
    gtk_window_fullscreen(window);
  }
}

// Returning TRUE stops GTK from destroying the window, so a vetoed close leaves it open.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& window = *static_cast<app_window*>(data);
  return window.owner->deliver_window_event(window_event::kind::close_requested, window.label);
}

// FALSE lets GTK's own focus handling go on after the event is reported.
gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  auto& window = *static_cast<app_window*>(data);
  window.owner->deliver_window_event(window_event::kind::focused, window.label);
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  auto& window = *static_cast<app_window*>(data);
  window.owner->deliver_window_event(window_event::kind::unfocused, window.label);
  return FALSE;
}

// The widget pointers are cleared before the record is forgotten, so evaluate and request_close,
// which check for nullptr, treat it as gone.
void on_destroy(GtkWidget*, gpointer data) {
  auto& window = *static_cast<app_window*>(data);
  window.window = nullptr;
  window.view = nullptr;
  window.owner->forget_window(window.label);
}

// loaded only ever turns true; later navigations do not reset it.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_FINISHED) {
    static_cast<app_window*>(data)->loaded = true;
  }
}

}  // namespace

// The handlers are disconnected before each destroy so that on_destroy does not run forget_window.
// That would request exit in the middle of teardown. The moved-out map keeps every record alive
// until the loop ends.
desktop_app::impl::~impl() {
  tray.reset();
  auto remaining = std::move(windows);
  for (auto& [label, window] : remaining) {
    if (window->window != nullptr) {
      g_signal_handlers_disconnect_by_data(window->window, window.get());
      gtk_widget_destroy(window->window);
    }
  }
  if (loop != nullptr) {
    g_main_loop_unref(loop);
  }
}

expected<void> desktop_app::impl::create_window(const commands::window_options& wanted) {
  // A duplicate label is refused before anything is created, with a text containing "exists".
  if (windows.contains(wanted.label)) {
    return unexpected("a window with the label " + wanted.label + " already exists");
  }
  auto window = std::make_shared<app_window>();
  window->label = wanted.label;
  window->owner = this;
  window->content = g_object_ptr<WebKitUserContentManager>(webkit_user_content_manager_new());
  // The bridge script goes on the content manager before the view exists, so every page of the
  // view gets it ahead of its own script.
  gtk::install_bridge_script(*window);

  window->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                              "user-content-manager", window->content.get(),
                                              "is-controlled-by-automation",
                                              gtk::controlled_by_automation, nullptr));
  if (!gtk::webdriver_screenshot_workaround::keep_default_compositing) {
    gtk::apply_web_view_settings(window->view);
  }
  gtk::guard_web_view(*window);
  g_signal_connect(window->view, "load-changed", G_CALLBACK(on_load_changed), window.get());

  window->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gtk_window = GTK_WINDOW(window->window);
  gtk_window_set_title(gtk_window, wanted.title.c_str());
  gtk_window_set_role(gtk_window, wanted.label.c_str());
  if (auto icon = picture_from_png(settings.window_icon_png)) {
    gtk_window_set_icon(gtk_window, icon.get());
  }
  apply_geometry(gtk_window, wanted);
  gtk_container_add(GTK_CONTAINER(window->window), GTK_WIDGET(window->view));
  g_signal_connect(window->window, "delete-event", G_CALLBACK(on_delete), window.get());
  g_signal_connect(window->window, "focus-in-event", G_CALLBACK(on_focus_in), window.get());
  g_signal_connect(window->window, "focus-out-event", G_CALLBACK(on_focus_out), window.get());
  g_signal_connect(window->window, "destroy", G_CALLBACK(on_destroy), window.get());

  // The record enters the map before loading and showing, so events raised by either can find it
  // through window_handle_for.
  windows.emplace(wanted.label, window);
  webkit_web_view_load_uri(window->view, page_uri(wanted.page).c_str());
  // The view is shown even in a hidden window, so the window only needs showing later.
  gtk_widget_show(GTK_WIDGET(window->view));
  if (wanted.visible) {
    gtk_widget_show(window->window);
  }
  return {};
}

std::shared_ptr<commands::window_handle> desktop_app::impl::window_handle_for(
    const std::string& label) {
  const auto it = windows.find(label);
  return it == windows.end() ? nullptr : gtk::make_window_handle(it->second);
}

bool desktop_app::impl::tray_icon_shown() const {
  return tray && tray->embedded();
}

void desktop_app::impl::deliver_tray_event(const tray_event& event) {
  if (on_tray) {
    on_tray(*handle, event);
  }
}

// An unknown label gives false, so GTK goes on destroying. Only a close_requested can be vetoed,
// and the run handler hears of every window event after the window handler.
bool desktop_app::impl::deliver_window_event(window_event::kind what, const std::string& label) {
  auto window = window_handle_for(label);
  if (!window) {
    return false;
  }
  window_event event(what, window);
  if (on_window) {
    on_window(*handle, event);
  }
  deliver_run_event({run_event::kind::window_event});
  return what == window_event::kind::close_requested && event.close_prevented();
}

void desktop_app::impl::deliver_run_event(run_event event) {
  if (on_run) {
    on_run(*handle, event);
  }
}

void desktop_app::impl::request_exit() {
  deliver_run_event({run_event::kind::exit_requested});
  if (loop != nullptr) {
    g_main_loop_quit(loop);
  }
}

void desktop_app::impl::forget_window(const std::string& label) {
  const auto it = windows.find(label);
  if (it == windows.end()) {
    return;
  }
  // The record may be running one of its own callbacks: let it go once they have returned.
  gtk::post([window = it->second] {});
  windows.erase(it);
  // Losing the last window ends the run loop, whether it was closed by the user or by code.
  if (windows.empty()) {
    request_exit();
  }
}

app_builder& app_builder::tray(tray_settings settings) {
  tray_ = std::move(settings);
  return *this;
}
app_builder& app_builder::on_tray_event(tray_handler handler) {
  tray_handler_ = std::move(handler);
  return *this;
}
app_builder& app_builder::on_window_event(window_handler handler) {
  window_handler_ = std::move(handler);
  return *this;
}
app_builder& app_builder::invoke(invoke_handler handler) {
  invoke_handler_ = std::move(handler);
  return *this;
}
app_builder& app_builder::setup(setup_hook hook) {
  setup_hook_ = std::move(hook);
  return *this;
}
app_builder& app_builder::settings(app_settings settings) {
  settings_ = std::move(settings);
  return *this;
}
app_builder& app_builder::open_links_with(link_opener opener) {
  link_opener_ = std::move(opener);
  return *this;
}

expected<std::unique_ptr<desktop_app>> app_builder::build() {
  if (!gtk_init_check(nullptr, nullptr)) {
    return unexpected(std::string("cannot open the display"));
  }
  gtk::claim_ui_thread();
  g_set_application_name(settings_.package.product_name.c_str());
  auto state = std::make_shared<desktop_app::impl>();
  // Before the loop runs no command has been handled and the display's loss is a failed start;
  // afterwards it is the loop's exit.
  gtk::watch_display_loss([weak = std::weak_ptr<desktop_app::impl>(state)] {
    // Before run() installs on_run, a lost display is a failed start and ends the process.
    // Afterwards the exit run event is sent once, and run() skips its own.
    auto raw = weak.lock();
    if (!raw || !raw->on_run) {
      std::cerr << "Error building app: the display was lost" << std::endl;
      end_process(EXIT_FAILURE);
    }
    if (!raw->exit_delivered) {
      raw->exit_delivered = true;
      raw->deliver_run_event({run_event::kind::exit});
    }
  });
  // Watched before any window shows: a signal that comes while the start-up job runs is handled
  // once the loop runs, instead of ending the process without its quit job.
  gtk::watch_end_signals([weak = std::weak_ptr<desktop_app::impl>(state)] {
    if (auto raw = weak.lock()) {
      raw->request_exit();
    }
  });
  state->settings = std::move(settings_);
  state->on_tray = std::move(tray_handler_);
  state->on_window = std::move(window_handler_);
  // The default handler answers every call with a failure, so page calls do not wait forever.
  state->on_invoke = invoke_handler_ ? std::move(invoke_handler_)
                                     : [](invoke_message m) { m.reply.fail("no commands"); };
  // By default links go to the system's handler through GIO; a failure is only logged.
  state->open_link = link_opener_ ? std::move(link_opener_) : [](const std::string& address) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) {
      std::cerr << "could not open " << address << ": " << error->message << std::endl;
      g_error_free(error);
    }
  };
  // The handle exists before the context, the bridge and the set-up hook, which all receive it.
  state->handle = gtk::make_app_handle(state);
  state->context = g_object_ptr<WebKitWebContext>(webkit_web_context_new());
  gtk::serve_app_scheme(state->context.get(), state->settings.assets, gtk::make_bridge(state));
  gtk::accept_automation(*state);

  // A tray picture that cannot be decoded stops the build, unlike the window icon, which is simply
  // left out.
  if (tray_) {
    auto picture = picture_from_png(tray_->icon_png);
    if (!picture) {
      return unexpected("the tray picture " + tray_->icon_path + " cannot be read");
    }
    state->tray = std::make_unique<gtk::tray_icon>(
        *tray_, picture.get(),
        [raw = state.get()](const tray_event& e) { raw->deliver_tray_event(e); });
  }
  // The first window that fails stops the build with its cause.
  for (const auto& wanted : state->settings.windows) {
    if (auto made = state->create_window(wanted); !made) {
      return unexpected(std::move(made).error());
    }
  }
  // The hook runs after the windows exist, so it can reach them through the handle.
  if (setup_hook_) {
    if (auto set_up = setup_hook_(state->handle); !set_up) {
      return unexpected(std::move(set_up).error());
    }
  }
  return std::make_unique<desktop_app>(std::move(state));
}

desktop_app::desktop_app(std::shared_ptr<impl> state) : state_(std::move(state)) {}

desktop_app::~desktop_app() = default;

std::shared_ptr<commands::app_handle> desktop_app::handle() const {
  return state_->handle;
}

// ready goes out before the loop starts. exit goes out after the loop returns, unless the
// display-loss watcher has already sent it.
int desktop_app::run(run_handler handler) {
  state_->on_run = std::move(handler);
  state_->loop = g_main_loop_new(nullptr, FALSE);
  state_->deliver_run_event({run_event::kind::ready});
  g_main_loop_run(state_->loop);
  if (!state_->exit_delivered) {
    state_->exit_delivered = true;
    state_->deliver_run_event({run_event::kind::exit});
  }
  return 0;
}

// request_exit touches state that lives on the loop thread, so it is posted there. The weak
// pointer makes a job that runs after the application is gone do nothing.
void desktop_app::quit() {
  std::weak_ptr<impl> weak = state_;
  gtk::post([weak] {
    if (auto state = weak.lock()) {
      state->request_exit();
    }
  });
}

void desktop_app::evaluate(const std::string& label, const std::string& script,
                           std::function<void(expected<std::string>)> done) {
  // For a missing or destroyed window, `done` is called at once on the caller's thread rather than
  // later from the loop.
  const auto it = state_->windows.find(label);
  if (it == state_->windows.end() || it->second->view == nullptr) {
    done(unexpected("no window " + label));
    return;
  }
  using callback = std::function<void(expected<std::string>)>;
  webkit_web_view_call_async_javascript_function(
      it->second->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        // The callback was moved to the heap and passed through the user-data pointer; the
        // unique_ptr frees it on both the failure and the success path.
        std::unique_ptr<callback> finish(static_cast<callback*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), result, &error);
        if (value == nullptr) {
          std::string text = error != nullptr ? error->message : "the script failed";
          g_clear_error(&error);
          (*finish)(unexpected(std::move(text)));
          return;
        }
        // undefined, and any value that gives no JSON text, is answered with the text null.
        char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
        std::string text = json != nullptr ? json : "null";
        g_free(json);
        g_object_unref(value);
        (*finish)(std::move(text));
      },
      new callback(std::move(done)));
}

bool desktop_app::page_loaded(const std::string& label) const {
  const auto it = state_->windows.find(label);
  return it != state_->windows.end() && it->second->loaded;
}

void desktop_app::emit_tray_event(const tray_event& event) {
  state_->deliver_tray_event(event);
}

// gtk_window_close raises delete-event, so the window handler can veto this close just as it can a
// click on the close button.
void desktop_app::request_close(const std::string& label) {
  const auto it = state_->windows.find(label);
  if (it != state_->windows.end() && it->second->window != nullptr) {
    gtk_window_close(GTK_WINDOW(it->second->window));
  }
}

// Returns true when the iteration dispatched at least one event.
bool desktop_app::iterate(bool may_block) {
  return g_main_context_iteration(nullptr, may_block) != FALSE;
}

}  // namespace nimbra::shell
