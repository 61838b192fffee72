#pragma once

#include <webkit2/webkit2.h>

namespace nimbra::shell::gtk {

// Gives a web view the settings of every window of the shell. The start-up benchmark's minimal
// window applies the same, so that it compares like with like.
inline void apply_web_view_settings(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // The page draws no 3D or video: compositing in software (there is no GPU) only costs memory.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace nimbra::shell::gtk
