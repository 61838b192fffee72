#pragma once

#include <webkit2/webkit2.h>

namespace nimbra::shell::gtk {

// Gives a web view the settings of every window of the shell (WebKit's defaults so far). The
// start-up benchmark's minimal window applies the same, so that it compares like with like.
inline void apply_web_view_settings(WebKitWebView* view) {
  (void)view;
}

}  // namespace nimbra::shell::gtk
