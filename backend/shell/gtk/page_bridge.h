#pragma once

#include <memory>

#include "shell/gtk/app_state.h"
#include "shell/gtk/page_scheme.h"

namespace nimbra::shell::gtk {

// Installs the bridge's script in the window's content manager.
void install_bridge_script(app_window& window);

// Returns the handler of the page's calls: each goes to the application's invoke handler with the
// label of the window that sent it. A call answers "ok": false when `app` has ended.
bridge_handler make_bridge(std::weak_ptr<desktop_app::impl> app);

}  // namespace nimbra::shell::gtk
