/*
 * Returns the path's native byte string as it is, with no encoding conversion.
 */
#include "platform/path_text.h"

namespace nimbra::platform {

std::string path_text(const std::filesystem::path& path) {
  return path.native();
}

}  // namespace nimbra::platform
