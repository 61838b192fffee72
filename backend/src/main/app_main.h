#pragma once

#include "shell/asset_table.h"
#include "shell/desktop_app.h"

namespace nimbra::main {

// Returns the pictures compiled into the program ("/icon.png", "/tray.png").
shell::asset_table embedded_pictures();

// Returns the shell configured as the program runs it: the tray with its menu, the tray, window
// and command handlers, the set-up hook and the compiled application settings.
shell::app_builder configured_app();

// The program's entry: builds the application and runs its event loop. Returns only when the
// application cannot be built, with a failure status.
int app_main();

}  // namespace nimbra::main
