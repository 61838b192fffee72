/*
 * Finds the current user's roaming application-data folder. The shell's string is freed on success
 * and on failure alike.
 */
#include "platform/app_data_dir.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "platform/windows/wide_text.h"

namespace nimbra::platform {

expected<std::filesystem::path> app_data_base_dir() {
  PWSTR folder = nullptr;
  const HRESULT got = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder);
  if (FAILED(got)) {
    CoTaskMemFree(folder);
    return unexpected(system_message(static_cast<DWORD>(got)));
  }
  std::filesystem::path path(folder);
  CoTaskMemFree(folder);
  return path;
}

}  // namespace nimbra::platform
