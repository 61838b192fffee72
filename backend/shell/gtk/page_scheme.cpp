/*
 * Routes each request on the application's scheme. A URI off the application's origin fails as not
 * found, and a POST to the bridge path goes to the bridge handler. Any other request is looked up
 * in the asset table and finished with the file's body and content type. The asset table and
 * handler live in one heap scheme_routes that WebKit frees through the destroy callback given at
 * registration.
 */
#include "shell/gtk/page_scheme.h"

#include <iostream>
#include <string>

#include "shell/asset_lookup.h"
#include "shell/gtk/app_state.h"
#include "shell/gtk/bridge_script.h"
#include "shell/gtk/scheme_response.h"

namespace nimbra::shell::gtk {
namespace {

struct scheme_routes {
  asset_table assets;
  bridge_handler bridge;
};

bool is_bridge_call(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Only a POST counts, so a GET to the bridge path is treated as an asset lookup.
  return path != nullptr && path == bridge_path && method != nullptr &&
         std::string_view(method) == "POST";
}

void answer_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& routes = *static_cast<const scheme_routes*>(data);
  if (!is_app_origin(webkit_uri_scheme_request_get_uri(request))) {
    finish_with_error(request, "not found");
    return;
  }
  if (is_bridge_call(request)) {
    routes.bridge(request);
    return;
  }
  // The lookup writes its own diagnostics to std::cerr; a failure finishes the request with the
  // lookup's error text.
  auto served = serve_asset(routes.assets, webkit_uri_scheme_request_get_path(request), std::cerr);
  if (!served) {
    finish_with_error(request, served.error());
    return;
  }
  finish_with_body(request, std::move(served->body), served->content_type);
}

}  // namespace

bool is_app_origin(const char* uri) {
  if (uri == nullptr) {
    return false;
  }
  const std::string_view text(uri);
  // Requires the slash, so a URI that merely starts with the origin's text, such as the origin
  // followed by "x.example", is refused.
  const std::string root = std::string(app_origin) + "/";
  return text == app_origin || text.starts_with(root);
}

void serve_app_scheme(WebKitWebContext* context, asset_table assets, bridge_handler bridge) {
  const std::string scheme(app_scheme);
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(), &answer_request, new scheme_routes{assets, std::move(bridge)},
      [](gpointer routes) { delete static_cast<scheme_routes*>(routes); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Both registrations use the same scheme text as the handler.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace nimbra::shell::gtk
