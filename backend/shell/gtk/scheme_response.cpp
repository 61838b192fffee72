/*
 * Finishes WebKit scheme requests. A body is moved onto the heap and wrapped in GBytes without
 * copying, then read through a memory input stream. The response gets status 200, the content type
 * in both the response and its own headers, and, for JSON, a no-store header. Failures finish as a
 * not-found I/O error carrying the given text.
 */
#include "shell/gtk/scheme_response.h"

#include <libsoup/soup.h>

#include "shell/gtk/g_object_ptr.h"

namespace nimbra::shell::gtk {
namespace {

void finish(WebKitURISchemeRequest* request, std::string body, std::string_view content_type,
            bool no_store) {
  // The GBytes' free function deletes this string when its last reference goes, so the body lives
  // as long as WebKit still reads it.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer text) { delete static_cast<std::string*>(text); },
      owned);
  g_object_ptr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_object_ptr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
  // The memory stream holds its own reference to the bytes, so ours can go here.
  g_bytes_unref(bytes);
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  const std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  // Without headers of its own the page's fetch() sees no Content-Type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  if (no_store) {
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes it over
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void finish_with_body(WebKitURISchemeRequest* request, std::string body,
                      std::string_view content_type) {
  finish(request, std::move(body), content_type, false);
}

void finish_with_json(WebKitURISchemeRequest* request, std::string body) {
  // Bridge answers are marked no-store so that no reply is served from a cache.
  finish(request, std::move(body), "application/json", true);
}

void finish_with_error(WebKitURISchemeRequest* request, const std::string& text) {
  // Every failure uses the not-found code, whatever the text says.
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

}  // namespace nimbra::shell::gtk
