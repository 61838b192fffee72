#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/expected.h"

namespace nimbra::config {

// Why a file could not be replaced: the new file could not be made at all, or the text could not
// be written into it (the old file then stays as it was).
struct replace_failure {
  enum class step { create, write } at;
  std::string description;
};

// The file accesses of the settings store, behind a seam so that tests can make them fail.
class settings_files {
 public:
  virtual ~settings_files() = default;

  // Returns the file's bytes, or the system's description of why they cannot be read.
  virtual expected<std::string> read(const std::filesystem::path& path) = 0;

  // Replaces the file with `text` as one step: a crash or a full disk midway leaves the old file.
  virtual expected<void, replace_failure> replace(const std::filesystem::path& path,
                                                  std::string_view text) = 0;
};

// Returns the accesses in use: the real file system unless a test has put others in place.
settings_files& current_settings_files();

// Puts `files` in place of the real file system (nullptr restores it). For tests.
void use_settings_files_for_testing(settings_files* files);

}  // namespace nimbra::config
