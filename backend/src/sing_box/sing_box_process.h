#pragma once

#include "cores/app_error.h"
#include "cores/core_process.h"

// singbox, started beside Xray in TUN mode. The caller holds SING_BOX_PROCESS for the call.
namespace nimbra::sing_box {

// Starts singbox with its `config_path` ("tun.json", found in the inherited working folder).
cores::core_start start_sing_box(cores::CoreProcess& sing_box);

// Stops the recorded singbox, if any.
void stop_sing_box(cores::CoreProcess& sing_box);

}  // namespace nimbra::sing_box
