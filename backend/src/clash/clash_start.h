#pragma once

#include "cores/app_error.h"
#include "cores/core_process.h"

namespace nimbra::clash {

// The Clash branch of "start", run with CLASH_PROCESS held: writes the Clash configuration from
// the subscription, then starts mihomo (start_mihomo). Fails with the text "start" answers with.
cores::core_start start_clash(cores::CoreProcess& clash);

}  // namespace nimbra::clash
