#pragma once

#include <filesystem>
#include <string_view>

#include "platform/expected.h"
#include "platform/file_replace.h"

namespace nimbra::platform {

// Writes `bytes` into the file at `path` (created, or emptied when present) and flushes it to the
// disk before it returns, so that a rename of it over an older file cannot leave an empty file
// after a power cut. The file is removed when the bytes cannot be written and flushed. A file it
// creates is open to the current user alone, and no more open than the file at `replaced` when
// that is there (POSIX modes here; on Windows it inherits the folder's rights).
expected<void, replace_failure> write_flushed_file(const std::filesystem::path& path,
                                                   std::string_view bytes,
                                                   const std::filesystem::path& replaced);

// Flushes the folder's entries to the disk, so that a rename inside it lasts through a power cut;
// a failure is ignored (the rename itself has happened).
void flush_folder(const std::filesystem::path& folder);

}  // namespace nimbra::platform
