#pragma once

#include <functional>

#include <webkit2/webkit2.h>

#include "shell/asset_table.h"

namespace nimbra::shell::gtk {

// Answers one call of the page; it finishes `request` itself, at once or later.
using bridge_handler = std::function<void(WebKitURISchemeRequest* request)>;

// Serves the application's own scheme of `context`: a POST to the bridge's path goes to `bridge`,
// every other request gets the file of `assets` that its path names. The scheme is registered as
// secure and CORS-enabled so that the page's history routes and fetches work. Must precede the
// first load.
void serve_app_scheme(WebKitWebContext* context, asset_table assets, bridge_handler bridge);

// Returns whether `uri` lies on the application's own origin.
bool is_app_origin(const char* uri);

}  // namespace nimbra::shell::gtk
