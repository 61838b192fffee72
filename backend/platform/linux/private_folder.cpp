/*
 * Creates a folder and any missing parents, parents first by recursion. Each folder made here is
 * made with mode 0700, less the umask.
 */
#include "platform/private_folder.h"

#include <sys/stat.h>

#include <cerrno>

namespace nimbra::platform {

std::error_code make_private_folders(const std::filesystem::path& folder) {
  std::error_code unknown;
  if (folder.empty() || std::filesystem::is_directory(folder, unknown)) {
    return {};
  }
  // The parent path of a root is the root itself, which ends the recursion. For example, "a/b"
  // recurses to "a", then to the empty path, which returns at once.
  if (const auto parent = folder.parent_path(); parent != folder) {
    if (auto error = make_private_folders(parent)) {
      return error;
    }
  }
  if (::mkdir(folder.c_str(), 0700) == 0) {
    return {};
  }
  const int code = errno;
  // Another program may have made it in the meantime.
  if (code == EEXIST && std::filesystem::is_directory(folder, unknown)) {
    return {};
  }
  return {code, std::generic_category()};
}

}  // namespace nimbra::platform
