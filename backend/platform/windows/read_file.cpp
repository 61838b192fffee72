/*
 * Reads a whole file into memory. It opens the file with full sharing and retries the open while
 * another opener's sharing mode refuses it, and turns Windows errors into errno values. A test may
 * register a hook that runs on each refused open.
 */
#include "platform/read_file.h"

#include <windows.h>

#include <array>
#include <cerrno>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/open_retry.h"
#include "platform/sharing_refusal_hook.h"

namespace nimbra::platform {
namespace {

// Example: a missing folder gives ENOENT, a sharing violation EACCES, and any unlisted error EIO.
int errno_of(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    default:
      return EIO;
  }
}

struct opened {
  HANDLE file;
  DWORD error;
};

opened open_for_reading(const std::filesystem::path& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return {file, file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS};
}

struct refusal_hook {
  std::mutex lock;
  std::function<void()> hook;
};

refusal_hook& refusal() {
  static refusal_hook held;
  return held;
}

// Tells retry_while_held that only a sharing violation is worth retrying; the test hook runs under
// the lock each time one is seen.
bool held_by_another(const opened& o) {
  if (o.error != ERROR_SHARING_VIOLATION) {
    return false;
  }
  auto& r = refusal();
  std::lock_guard lock(r.lock);
  if (r.hook) {
    r.hook();
  }
  return true;
}

}  // namespace

void on_sharing_refusal_for_testing(std::function<void()> hook) {
  auto& r = refusal();
  std::lock_guard lock(r.lock);
  r.hook = std::move(hook);
}

expected<std::string, int> read_whole_file(const std::filesystem::path& path) {
  const opened open = retry_while_held([&] { return open_for_reading(path); }, held_by_another);
  if (open.file == INVALID_HANDLE_VALUE) {
    return unexpected(errno_of(open.error));
  }
  std::string bytes;
  std::array<char, 16384> chunk{};
  for (;;) {
    DWORD got = 0;
    // Reads 16 KiB at a time until ReadFile reports zero bytes, which marks the end of the file.
    if (!ReadFile(open.file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
      const DWORD code = GetLastError();
      CloseHandle(open.file);
      return unexpected(errno_of(code));
    }
    if (got == 0) {
      break;
    }
    bytes.append(chunk.data(), got);
  }
  CloseHandle(open.file);
  return bytes;
}

}  // namespace nimbra::platform
