/*
 * Writes the bytes to a file it creates or empties, flushes them to disk, and on a short write or
 * a failed flush closes the file and tries to delete it. The failure names the step: create when
 * the file cannot be opened, write otherwise. There is no folder to flush on this platform.
 */
#include "platform/flushed_file.h"

#include "platform/windows/wide_text.h"

namespace nimbra::platform {

expected<void, replace_failure> write_flushed_file(const std::filesystem::path& path,
                                                   std::string_view bytes,
                                                   const std::filesystem::path&) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return unexpected(
        replace_failure{replace_failure::step::create, system_message(GetLastError())});
  }
  bool done = true;
  while (done && !bytes.empty()) {
    DWORD written = 0;
    // A write that reports zero bytes counts as a failure, so the loop cannot spin forever.
    done = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written > 0;
    bytes.remove_prefix(written);
  }
  done = done && FlushFileBuffers(file);
  // The error is read before CloseHandle, which could overwrite it.
  const DWORD code = GetLastError();
  CloseHandle(file);
  if (!done) {
    DeleteFileW(path.c_str());
    return unexpected(replace_failure{replace_failure::step::write, system_message(code)});
  }
  return {};
}

void flush_folder(const std::filesystem::path&) {
  // NTFS keeps its folder entries in its own journal: there is no folder to flush.
}

}  // namespace nimbra::platform
