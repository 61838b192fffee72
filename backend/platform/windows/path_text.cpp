/*
 * Gives a path's native UTF-16 text as UTF-8.
 */
#include "platform/path_text.h"

#include "platform/windows/wide_text.h"

namespace nimbra::platform {

std::string path_text(const std::filesystem::path& path) {
  return from_wide(path.native());
}

}  // namespace nimbra::platform
