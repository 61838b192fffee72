/*
 * Opens a log file for writing, emptying any existing one, and hands back a log_file that writes
 * through the handle and closes it when destroyed. Writes never throw: a failed or zero-byte write
 * silently drops the rest of the bytes.
 */
#include "platform/log_file.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace nimbra::platform {
namespace {

class windows_log_file final : public log_file {
 public:
  explicit windows_log_file(HANDLE file) : file_(file) {}
  ~windows_log_file() override { CloseHandle(file_); }

  // Loops because WriteFile may take only part of the bytes; a zero count ends the loop instead of
  // spinning.
  void write(std::string_view bytes) noexcept override {
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
          written == 0) {
        return;
      }
      bytes.remove_prefix(written);
    }
  }

 private:
  HANDLE file_;
};

}  // namespace

expected<std::unique_ptr<log_file>> log_file::create_truncated(const std::filesystem::path& path) {
  // Other openers may read, write and delete the file while the program writes it.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return unexpected(system_message(GetLastError()));
  }
  return std::unique_ptr<log_file>(std::make_unique<windows_log_file>(file));
}

}  // namespace nimbra::platform
