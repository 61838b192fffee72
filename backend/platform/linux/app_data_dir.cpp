/*
 * XDG_DATA_HOME is used only when set, non-empty and absolute; otherwise HOME gets .local/share
 * appended, so HOME=/home/u gives /home/u/.local/share.
 */
#include "platform/app_data_dir.h"

#include <cstdlib>

namespace nimbra::platform {

expected<std::filesystem::path> app_data_base_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg).is_absolute()) {
    return std::filesystem::path(xdg);
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    return unexpected("could not determine the data folder: neither XDG_DATA_HOME nor HOME is set");
  }
  return std::filesystem::path(home) / ".local" / "share";
}

}  // namespace nimbra::platform
