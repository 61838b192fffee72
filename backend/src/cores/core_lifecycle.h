#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cores/app_error.h"
#include "cores/core_process.h"
#include "text/log_pieces.h"

// How every outside core is started and stopped; the cores differ only in their row.
namespace nimbra::cores {

// One core's executable, command line, log target and the lines that its start and stop write.
struct core_row {
  std::string_view executable;
  // Returns the arguments that start the core on the configuration at `config`.
  std::vector<std::string> (*arguments)(std::string config);
  std::string_view log_target;
  log::fixed_text start_line;
  log::fixed_text create_failure;
  log::fixed_text spawn_failure;
  log::fixed_text stop_line;
};

// Starts the core on the configuration at `config` and records it in `core`, releasing (not
// killing) the child that was recorded before. The Info line before the start is the row's text
// followed by `shown`. Fails with the row's Error line, which is logged; nothing is recorded then.
// A closed `core` starts nothing: the start fails with a logged Error line before its Info line.
core_start start_core(CoreProcess& core, const core_row& row, const std::filesystem::path& config,
                      std::string_view shown);

// Starts the core on its `config_path`, as start_core above with nothing after the Info line's
// text.
inline core_start start_core(CoreProcess& core, const core_row& row) {
  return start_core(core, row, core.config_path, {});
}

// Takes the recorded child out of `core` and kills it. A failed kill is logged; a stop never fails.
void stop_core(CoreProcess& core, const core_row& row);

}  // namespace nimbra::cores
