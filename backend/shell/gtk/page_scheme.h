#pragma once

#include <webkit2/webkit2.h>

#include "shell/asset_table.h"

namespace nimbra::shell::gtk {

// Serves `assets` on the application's own scheme of `context`, registered as secure and
// CORS-enabled so that the page's history routes and fetches work. Must precede the first load.
void serve_page_files(WebKitWebContext* context, const asset_table* assets);

// Returns whether `uri` lies on the application's own origin.
bool is_app_origin(const char* uri);

}  // namespace nimbra::shell::gtk
