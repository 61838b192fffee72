#pragma once

#include <string_view>

#include "xray/app_error.h"
#include "xray/core_process.h"

// Xray, the core that serves one chosen server. The caller holds XRAY_PROCESS for the call.
namespace nimbra::xray {

// Starts Xray with the server's file in `config_path` (the server text followed by ".json").
// A server text holding "\", "/", ":" or a NUL character names no file directly in that folder:
// it is refused before anything is logged or started.
core_start run_xray(CoreProcess& xray, std::string_view server);

// Stops the recorded Xray, if any.
void stop_xray(CoreProcess& xray);

}  // namespace nimbra::xray
