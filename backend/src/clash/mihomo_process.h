#pragma once

#include "cores/app_error.h"
#include "cores/core_process.h"

// mihomo, the core of Clash mode. The caller holds CLASH_PROCESS for the call.
namespace nimbra::clash {

// Starts mihomo on the Clash configuration at its `config_path`; it does not write that file.
cores::core_start start_mihomo(cores::CoreProcess& clash);

// Stops the recorded mihomo, if any.
void stop_mihomo(cores::CoreProcess& clash);

}  // namespace nimbra::clash
