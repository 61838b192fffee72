#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cores/app_error.h"
#include "cores/core_process.h"

// How every outside core is started and stopped; the cores differ only in their row.
namespace nimbra::cores {

// One core's executable, log target and the lines that its start and stop write.
struct core_row {
  std::string_view executable;
  std::string_view log_target;
  std::string_view start_line;
  std::string_view create_failure;
  std::string_view spawn_failure;
  std::string_view stop_line;
};

// Starts the core with `args` and records it in `core`, releasing (not killing) the child that was
// recorded before. The Info line before the start is the row's text followed by `shown`. Fails
// with the row's Error line, which is logged; nothing is recorded then. A closed `core` starts
// nothing: the start fails with a logged Error line before its Info line.
core_start start_core(CoreProcess& core, const core_row& row, const std::vector<std::string>& args,
                      std::string_view shown = {});

// Takes the recorded child out of `core` and kills it. A failed kill is logged; a stop never fails.
void stop_core(CoreProcess& core, const core_row& row);

}  // namespace nimbra::cores
