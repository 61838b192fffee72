#include "shell/gtk/page_scheme.h"

#include <iostream>
#include <string>

#include <libsoup/soup.h>

#include "shell/asset_lookup.h"
#include "shell/gtk/app_state.h"

namespace nimbra::shell::gtk {
namespace {

void answer_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* assets = static_cast<const asset_table*>(data);
  if (!is_app_origin(webkit_uri_scheme_request_get_uri(request))) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto served = serve_asset(*assets, webkit_uri_scheme_request_get_path(request), std::cerr);
  if (!served) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* body = new std::string(std::move(served->body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer text) { delete static_cast<std::string*>(text); },
      body);
  g_object_ptr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_object_ptr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
  g_bytes_unref(bytes);
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  const std::string content_type(served->content_type);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  // Without headers of its own the page's fetch() sees no Content-Type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes it over
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

bool is_app_origin(const char* uri) {
  if (uri == nullptr) {
    return false;
  }
  const std::string_view text(uri);
  const std::string root = std::string(app_origin) + "/";
  return text == app_origin || text.starts_with(root);
}

void serve_page_files(WebKitWebContext* context, const asset_table* assets) {
  const std::string scheme(app_scheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &answer_request,
                                         const_cast<asset_table*>(assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace nimbra::shell::gtk
