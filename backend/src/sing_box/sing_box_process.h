#pragma once

#include "cores/app_error.h"
#include "cores/core_lifecycle.h"
#include "cores/core_process.h"

// singbox, started beside Xray in TUN mode. The caller holds SING_BOX_PROCESS for the call.
namespace nimbra::sing_box {

// singbox's row: "run", "-c" and its `config_path`.
extern const cores::core_row sing_box_row;

// Starts singbox with its `config_path` ("tun.json", found in the inherited working folder).
inline cores::core_start start_sing_box(cores::CoreProcess& sing_box) {
  return cores::start_core(sing_box, sing_box_row);
}

// Stops the recorded singbox, if any.
inline void stop_sing_box(cores::CoreProcess& sing_box) {
  cores::stop_core(sing_box, sing_box_row);
}

}  // namespace nimbra::sing_box
