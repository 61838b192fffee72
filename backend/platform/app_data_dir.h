#pragma once

#include <filesystem>
#include <string>

#include "platform/expected.h"

namespace nimbra::platform {

// Returns the per-user base folder for application data (the roaming application-data folder on
// Windows, $XDG_DATA_HOME or ~/.local/share here), or why it cannot be determined.
expected<std::filesystem::path> app_data_base_dir();

}  // namespace nimbra::platform
