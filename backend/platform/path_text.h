#pragma once

#include <filesystem>
#include <string>

namespace nimbra::platform {

// Returns a path as UTF-8 text. Windows paths are UTF-16 and are converted, with U+FFFD for an
// unpaired surrogate; POSIX paths are bytes and come back as they are, so callers that need
// well-formed text still pass them through text::to_utf8_lossy.
std::string path_text(const std::filesystem::path& path);

}  // namespace nimbra::platform
