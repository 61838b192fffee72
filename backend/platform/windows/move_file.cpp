#include "platform/move_file.h"

#include "platform/windows/wide_text.h"

namespace nimbra::platform {

expected<void, move_failure> move_without_replacing(const std::filesystem::path& from,
                                                    const std::filesystem::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the target's name is taken.
  if (MoveFileExW(from.c_str(), to.c_str(), 0) != 0) {
    return {};
  }
  const DWORD code = GetLastError();
  const bool exists = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
  return unexpected(move_failure{exists, system_message(code)});
}

}  // namespace nimbra::platform
