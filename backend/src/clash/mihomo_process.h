#pragma once

#include "xray/app_error.h"
#include "xray/core_process.h"

// mihomo, the core of Clash mode. The caller holds CLASH_PROCESS for the call.
namespace nimbra::clash {

// Starts mihomo on the Clash configuration at its `config_path`; it does not write that file.
xray::core_start start_mihomo(xray::CoreProcess& clash);

// Stops the recorded mihomo, if any.
void stop_mihomo(xray::CoreProcess& clash);

}  // namespace nimbra::clash
