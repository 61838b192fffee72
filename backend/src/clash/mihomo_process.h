#pragma once

#include "cores/core_lifecycle.h"

// mihomo, the core of Clash mode: cores::start_core and cores::stop_core run it by this row, with
// CLASH_PROCESS held. It starts on the Clash configuration at the holder's `config_path` and does
// not write that file.
namespace nimbra::clash {

// mihomo's row: "-f" and its `config_path`.
extern const cores::core_row mihomo_row;

}  // namespace nimbra::clash
