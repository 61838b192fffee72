#pragma once

#include <memory>

#include "shell/gtk/app_state.h"

namespace nimbra::shell::gtk {

// The application handle of the GTK shell; it outlives the shell safely (its calls then fail).
std::shared_ptr<commands::app_handle> make_app_handle(
    const std::shared_ptr<desktop_app::impl>& app);

// A handle on one window, valid from any thread.
std::shared_ptr<commands::window_handle> make_window_handle(
    const std::shared_ptr<app_window>& window);

}  // namespace nimbra::shell::gtk
