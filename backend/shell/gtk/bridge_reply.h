#pragma once

#include <webkit2/webkit2.h>

#include "shell/invoke_message.h"

namespace nimbra::shell::gtk {

// Returns the way to answer the bridge call `request`. Whichever thread answers, the request is
// finished on the event-loop thread, once, with the JSON text {"ok": bool, "value": ...}; it stays
// referenced until then.
reply_once reply_to_request(WebKitURISchemeRequest* request);

}  // namespace nimbra::shell::gtk
