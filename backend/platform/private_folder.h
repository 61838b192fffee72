#pragma once

#include <filesystem>
#include <system_error>

namespace nimbra::platform {

// Makes the folder and each missing folder above it, open to the current user alone (0700 here, as
// the XDG base-directory rule asks of the folders an application makes); a folder that is already
// there keeps its own mode. Returns the system's error when a folder could not be made.
std::error_code make_private_folders(const std::filesystem::path& folder);

}  // namespace nimbra::platform
