#pragma once

#include <filesystem>
#include <string>

#include "platform/expected.h"

namespace nimbra::platform {

// Returns the whole content of a file, or the reason it cannot be read as an errno value (a
// Windows error is given as the nearest one: ENOENT, EACCES or EIO). On Windows an open that
// another program's sharing refuses, as while it renames a new file over this one, is tried again
// a few times over a short, bounded time first (open_retry.h).
expected<std::string, int> read_whole_file(const std::filesystem::path& path);

}  // namespace nimbra::platform
