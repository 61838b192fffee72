/*
 * Hooks a window's web view with three signal handlers. The policy handler ignores new-window
 * actions and lets navigations through only onto the application's origin, logging each refusal.
 * Other decision types are left to WebKit. "create" yields no view, and "script-dialog" shows
 * alerts as a native message box while it answers confirm and prompt at once.
 */
#include "shell/gtk/web_view_guard.h"

#include <iostream>

#include "shell/gtk/page_scheme.h"

namespace nimbra::shell::gtk {
namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  // Returning TRUE marks the decision as taken here.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    // Returning FALSE leaves other decisions, such as responses, to WebKit's default handling.
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A null URI also fails this test and is refused, logged as "(none)".
  if (is_app_origin(uri)) {
    webkit_policy_decision_use(decision);
  } else {
    std::cerr << "navigation to " << (uri != nullptr ? uri : "(none)")
              << " refused: it leaves the application's origin" << std::endl;
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  // Returning null makes no new view, so window.open opens nothing.
  return nullptr;
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_ALERT) {
    return TRUE;  // confirm and prompt are not offered to the page: they answer "no" at once
  }
  auto& window = *static_cast<app_window*>(data);
  // With no native window the box has no parent; "%s" keeps the page's text from being read as a
  // format.
  GtkWidget* box =
      gtk_message_dialog_new(window.window != nullptr ? GTK_WINDOW(window.window) : nullptr,
                             GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                             webkit_script_dialog_get_message(dialog));
  if (window.window != nullptr) {
    gtk_window_set_title(GTK_WINDOW(box), gtk_window_get_title(GTK_WINDOW(window.window)));
  }
  // Any response, including closing the box, destroys it.
  g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  // Shown without running its own loop, so the handler returns at once.
  gtk_widget_show(box);
  return TRUE;
}

}  // namespace

void guard_web_view(app_window& window) {
  g_signal_connect(window.view, "decide-policy", G_CALLBACK(on_decide_policy), &window);
  g_signal_connect(window.view, "create", G_CALLBACK(on_create), &window);
  g_signal_connect(window.view, "script-dialog", G_CALLBACK(on_script_dialog), &window);
}

}  // namespace nimbra::shell::gtk
