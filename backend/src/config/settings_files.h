#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/expected.h"
#include "platform/file_replace.h"
#include "platform/move_file.h"

namespace nimbra::config {

using platform::move_failure;
using platform::replace_failure;

// Why a file's bytes could not be read: there is no such file, a folder bears its name, or a file
// is there but its bytes cannot be had (shared without reading, an I/O error).
struct read_failure {
  enum class reason { missing, folder, unreadable } why;
  std::string description;
};

// The file accesses of the settings store, behind a seam so that tests can make them fail.
class settings_files {
 public:
  virtual ~settings_files() = default;

  // Returns the file's bytes, or why they cannot be read with the system's description.
  virtual expected<std::string, read_failure> read(const std::filesystem::path& path) = 0;

  // Replaces the file with `text` as one step: a crash or a full disk midway leaves the old file.
  virtual expected<void, replace_failure> replace(const std::filesystem::path& path,
                                                  std::string_view text) = 0;

  // Moves the file to `to` unless something already bears that name.
  virtual expected<void, move_failure> move_without_replacing(const std::filesystem::path& from,
                                                              const std::filesystem::path& to) = 0;
};

// Returns the accesses in use: the real file system unless a test has put others in place.
settings_files& current_settings_files();

// Puts `files` in place of the real file system (nullptr restores it). For tests.
void use_settings_files_for_testing(settings_files* files);

}  // namespace nimbra::config
