#pragma once

#include <memory>

#include "commands/app_handle.h"
#include "platform/expected.h"
#include "shell/shell_events.h"

// The set-up hook and the tray, window and run-loop handlers. All run on the event-loop thread.
namespace nimbra::main {

// Runs the start-up job on a short-lived runtime of its own before any event is handled. A failed
// start-up ends the process with its error on standard error.
expected<void> setup_app(std::shared_ptr<commands::app_handle> app);

// A left click and "Show/Hide" toggle the window "main": hide it when it is on screen, show it
// otherwise. "Quit" runs the quit job and ends the process. When the tray icon is lost while the
// window "main" is hidden, the window is shown minimised.
void handle_tray_event(commands::app_handle& app, const shell::tray_event& event);

// A close request of any window vetoes the close and hides the window; the window "main" is
// minimised instead while no tray host shows the tray icon. Either way the next toggle shows it.
void handle_window_event(commands::app_handle& app, shell::window_event& event);

// The loop's exit runs the quit job and ends the process.
void handle_run_event(commands::app_handle& app, const shell::run_event& event);

}  // namespace nimbra::main
