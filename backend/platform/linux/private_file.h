#pragma once

#include <filesystem>

namespace nimbra::platform {

// Opens the file with `flags` (O_CREAT among them), open to the current user alone: a new file is
// made 0600, and a file that is already there loses what it grants the group and the others, as a
// saved file does when it is replaced. With O_TRUNC such a file is replaced by a new one, so that
// nobody who opened it before reads what is written now. Returns the descriptor, or -1 with errno
// set.
int open_private_file(const std::filesystem::path& path, int flags);

}  // namespace nimbra::platform
