#include "clash/mihomo_process.h"

namespace nimbra::clash {

constexpr cores::core_row mihomo_row{
    .executable = "mihomo",
    .arguments = [](std::string config) -> std::vector<std::string> {
      return {"-f", std::move(config)};
    },
    .log_target = "nimbra::clash",
    .start_line = "Run CLASH",
    .create_failure = "ERROR: Could not create mihomo binary command: ",
    .spawn_failure = "ERROR: Could not spawn mihomo binary: ",
    .stop_line = "Stop Clash",
};

}  // namespace nimbra::clash
