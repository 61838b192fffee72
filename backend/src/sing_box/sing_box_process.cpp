#include "sing_box/sing_box_process.h"

namespace nimbra::sing_box {

// The executable is "singbox" while its spawn failure says "sing_box".
constexpr cores::core_row sing_box_row{
    .executable = "singbox",
    .arguments = [](std::string config) -> std::vector<std::string> {
      return {"run", "-c", std::move(config)};
    },
    .log_target = "nimbra::sing_box",
    .start_line = "Enable TUN",
    .create_failure = "ERROR: Could not create singbox binary command: ",
    .spawn_failure = "ERROR: Could not spawn sing_box binary: ",
    .stop_line = "Disable TUN",
};

}  // namespace nimbra::sing_box
