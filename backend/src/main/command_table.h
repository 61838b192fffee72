#pragma once

#include "shell/invoke_message.h"

namespace nimbra::main {

// Matches the call's name against the command table and answers it: at once for a refused name
// and the three commands that run on the calling thread, otherwise from a task of its own on the
// application runtime. Returns before that task ends.
void dispatch_command(shell::invoke_message message);

}  // namespace nimbra::main
