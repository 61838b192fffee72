#pragma once

#include "shell/gtk/app_state.h"

namespace nimbra::shell::gtk {

// Keeps the window's web view on the application's origin: navigations elsewhere and new windows
// are refused. window.alert becomes a native message box that the page does not wait for.
void guard_web_view(app_window& window);

}  // namespace nimbra::shell::gtk
