#pragma once

#include "shell/gtk/app_state.h"

namespace nimbra::shell::gtk {

// Installs the bridge script and its message handler in the window's content manager; each call
// from the page goes to the application's invoke handler with the window's label.
void install_bridge(app_window& window);

}  // namespace nimbra::shell::gtk
