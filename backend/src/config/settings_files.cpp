/*
 * Puts the real file system behind the settings_files seam. Reads go through the platform's
 * whole-file read, and their error number is sorted into a missing file, a folder or an unreadable
 * file; replace and move pass straight to the platform. current_settings_files hands out a test's
 * replacement when one is stored, and otherwise one function-local disk instance. The replacement
 * pointer is atomic and not owned here, so the caller must keep the object alive while it is in
 * place.
 */
#include "config/settings_files.h"

#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/read_file.h"

namespace nimbra::config {
namespace {

std::string system_error_text(int code) {
  return std::generic_category().message(code);
}

// The folder check asks about the path itself, whatever the error number was, and ignores its own
// error code, so a failed check reads as no folder. Outside the missing case a zero code falls
// back to EIO, so the description is never the text for success.
read_failure read_failure_of(const std::filesystem::path& path, int code) {
  std::error_code unknown;
  if (std::filesystem::is_directory(path, unknown)) {
    // Windows refuses to open a folder as a file where POSIX refuses to read it: one text for both.
    return {read_failure::reason::folder, system_error_text(EISDIR)};
  }
  if (code == ENOENT) {
    return {read_failure::reason::missing, system_error_text(code)};
  }
  return {read_failure::reason::unreadable, system_error_text(code != 0 ? code : EIO)};
}

class disk_files final : public settings_files {
 public:
  expected<std::string, read_failure> read(const std::filesystem::path& path) override {
    auto bytes = platform::read_whole_file(path);
    if (!bytes) {
      return unexpected(read_failure_of(path, bytes.error()));
    }
    return std::move(*bytes);
  }

  expected<void, replace_failure> replace(const std::filesystem::path& path,
                                          std::string_view text) override {
    return platform::replace_file(path, text);
  }

  expected<void, move_failure> move_without_replacing(const std::filesystem::path& from,
                                                      const std::filesystem::path& to) override {
    return platform::move_without_replacing(from, to);
  }
};

// Null means no replacement: every call then gets the disk instance.
std::atomic<settings_files*> replacement{nullptr};

}  // namespace

settings_files& current_settings_files() {
  // Built on first use; every later call gets the same instance.
  static disk_files disk;
  settings_files* test_files = replacement.load();
  return test_files != nullptr ? *test_files : disk;
}

void use_settings_files_for_testing(settings_files* files) {
  replacement.store(files);
}

}  // namespace nimbra::config
