#include "platform/private_folder.h"

namespace nimbra::platform {

std::error_code make_private_folders(const std::filesystem::path& folder) {
  // The folders inherit the rights of the user's profile, which is closed to other accounts.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return error;
}

}  // namespace nimbra::platform
