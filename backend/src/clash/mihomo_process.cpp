/*
 * Drives mihomo through the shared core start and stop routines, supplying its executable name,
 * log target and messages in one fixed row.
 */
#include "clash/mihomo_process.h"

#include "cores/core_lifecycle.h"

namespace nimbra::clash {
namespace {

// Start and stop share this row, so the log target of the stop line matches that of the start.
constexpr cores::core_row mihomo_row{
    .executable = "mihomo",
    .log_target = "nimbra::clash",
    .start_line = "Run CLASH",
    .create_failure = "ERROR: Could not create mihomo binary command: ",
    .spawn_failure = "ERROR: Could not spawn mihomo binary: ",
    .stop_line = "Stop Clash",
};

}  // namespace

cores::core_start start_mihomo(cores::CoreProcess& clash) {
  return cores::start_core(clash, mihomo_row, {"-f", clash.config_path.string()});
}

void stop_mihomo(cores::CoreProcess& clash) {
  cores::stop_core(clash, mihomo_row);
}

}  // namespace nimbra::clash
