#pragma once

#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace nimbra::shell::gtk {

// Finishes `request` with status 200 and `body` of `content_type`.
void finish_with_body(WebKitURISchemeRequest* request, std::string body,
                      std::string_view content_type);

// Finishes `request` with status 200 and the JSON text `body`, of which the web view keeps no copy.
void finish_with_json(WebKitURISchemeRequest* request, std::string body);

// Finishes `request` as failed with `text`.
void finish_with_error(WebKitURISchemeRequest* request, const std::string& text);

}  // namespace nimbra::shell::gtk
