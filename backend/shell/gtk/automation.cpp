#include "shell/gtk/automation.h"

#ifdef NIMBRA_TEST_AUTOMATION

namespace nimbra::shell::gtk {
namespace {

// The driver asks for a browsing context once per session: it gets the first window, which the
// application made at start-up, not a new one.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto& app = *static_cast<desktop_app::impl*>(data);
  for (const auto& wanted : app.settings.windows) {
    const auto it = app.windows.find(wanted.label);
    if (it != app.windows.end() && it->second->view != nullptr) {
      return it->second->view;
    }
  }
  return nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const auto& app = *static_cast<desktop_app::impl*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app.settings.package.product_name.c_str());
  const auto& version = app.settings.package.version;
  webkit_application_info_set_version(info, version.major, version.minor, version.patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void accept_automation(desktop_app::impl& app) {
  webkit_web_context_set_automation_allowed(app.context.get(), TRUE);
  g_signal_connect(app.context.get(), "automation-started", G_CALLBACK(on_automation_started),
                   &app);
}

}  // namespace nimbra::shell::gtk

#endif
