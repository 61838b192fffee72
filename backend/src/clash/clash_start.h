#pragma once

#include "xray/app_error.h"
#include "xray/core_process.h"

namespace nimbra::clash {

// The Clash branch of "start", run with CLASH_PROCESS held: writes the Clash configuration from
// the subscription, then starts mihomo (start_mihomo). Fails with the text "start" answers with.
xray::core_start start_clash(xray::CoreProcess& clash);

}  // namespace nimbra::clash
