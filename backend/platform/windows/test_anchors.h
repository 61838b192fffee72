#pragma once

#include <windows.h>

#include <wincrypt.h>

namespace nimbra::platform {

// Whether a test has added trust anchors (add_https_trust_anchor_for_testing). The shipped
// program never does, so its requests are checked by WinHTTP against the system's roots alone.
bool test_anchors_added();

// Whether `server` chains, through the certificates the server sent, to an anchor a test added,
// with no fault in the chain but its root being unknown to the system.
bool chains_to_test_anchor(PCCERT_CONTEXT server);

}  // namespace nimbra::platform
