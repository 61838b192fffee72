/*
 * Starts and stops singbox through the shared core lifecycle helpers, passing a fixed row with its
 * executable name, log target and texts. The caller's CoreProcess supplies the config path and
 * records the process.
 */
#include "sing_box/sing_box_process.h"

#include "cores/core_lifecycle.h"

namespace nimbra::sing_box {
namespace {

// The executable is "singbox" while its spawn failure says "sing_box".
constexpr cores::core_row sing_box_row{
    .executable = "singbox",
    .log_target = "nimbra::sing_box",
    .start_line = "Enable TUN",
    .create_failure = "ERROR: Could not create singbox binary command: ",
    .spawn_failure = "ERROR: Could not spawn sing_box binary: ",
    .stop_line = "Disable TUN",
};

}  // namespace

cores::core_start start_sing_box(cores::CoreProcess& sing_box) {
  // The command line is "singbox run -c <config_path>".
  return cores::start_core(sing_box, sing_box_row, {"run", "-c", sing_box.config_path.string()});
}

void stop_sing_box(cores::CoreProcess& sing_box) {
  cores::stop_core(sing_box, sing_box_row);
}

}  // namespace nimbra::sing_box
