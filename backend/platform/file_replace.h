#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/expected.h"

namespace nimbra::platform {

// Why a file could not be replaced: the new file could not be made at all, or the bytes could not
// be written into it (the old file then stays as it was).
struct replace_failure {
  enum class step { create, write } at;
  std::string description;
};

// Replaces the file with `bytes` as one step: the bytes go into a new file of a unique name in the
// same folder, flushed to the disk, which is then renamed over the old one (and the folder flushed
// where the system needs it), so that a crash, a power cut, a full disk or another program saving
// at the same time never leaves a file in part. The new file is removed on failure. The file is
// open to the current user alone, or narrower when the old one was (write_flushed_file).
expected<void, replace_failure> replace_file(const std::filesystem::path& path,
                                             std::string_view bytes);

// Removes from `folder` the new files that a replace_file killed midway left behind, once they
// are older than `age`: a younger one may belong to another program saving right now.
void remove_unfinished_replacements(const std::filesystem::path& folder, std::chrono::seconds age);

}  // namespace nimbra::platform
