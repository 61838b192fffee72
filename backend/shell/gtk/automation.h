#pragma once

#include <webkit2/webkit2.h>

#include "shell/gtk/app_state.h"

// WebDriver support for the journeys' test build. The shipped program is compiled without
// NIMBRA_TEST_AUTOMATION: its context refuses automation and it opens no inspector socket.
namespace nimbra::shell::gtk {

#ifdef NIMBRA_TEST_AUTOMATION
inline constexpr gboolean controlled_by_automation = TRUE;

// Lets a WebDriver session start on the application's context; the session's first browsing
// context is the main window.
void accept_automation(desktop_app::impl& app);
#else
inline constexpr gboolean controlled_by_automation = FALSE;

inline void accept_automation(desktop_app::impl&) {}
#endif

// WebKitGTK 2.50: WebDriver's "take screenshot" never answers for a web view that draws without
// accelerated compositing, and the journeys keep a picture of every step. Their test build leaves
// the web views at WebKit's default policy; remove once the screenshot answers in that mode.
namespace webdriver_screenshot_workaround {
inline constexpr bool keep_default_compositing = controlled_by_automation != FALSE;
}

}  // namespace nimbra::shell::gtk
