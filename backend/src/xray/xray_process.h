#pragma once

#include <string_view>

#include "cores/app_error.h"
#include "cores/core_process.h"

// Xray, the core that serves one chosen server. The caller holds XRAY_PROCESS for the call.
namespace nimbra::xray {

// Starts Xray with the server's file in `config_path` (the server text followed by ".json").
// A server text holding "\", "/", ":" or a NUL character names no file directly in that folder:
// it is refused before anything is logged or started.
cores::core_start run_xray(cores::CoreProcess& xray, std::string_view server);

// Stops the recorded Xray, if any.
void stop_xray(cores::CoreProcess& xray);

}  // namespace nimbra::xray
