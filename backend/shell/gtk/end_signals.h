#pragma once

#include <functional>

namespace nimbra::shell::gtk {

// Calls `on_end_request` on the event-loop thread when the process receives SIGTERM, SIGINT or
// SIGHUP.
void watch_end_signals(std::function<void()> on_end_request);

// Calls `on_display_lost` when the connection to the display breaks (the desktop session has
// ended). It runs inside the toolkit's error path, where the loop cannot go on: the process ends
// when it returns.
void watch_display_loss(std::function<void()> on_display_lost);

}  // namespace nimbra::shell::gtk
