/*
 * Writes bytes to a new file and syncs them to disk before reporting success. The file is created
 * with owner-only permissions, or with those of the file it is to replace, and it is removed again
 * if any write step fails. flush_folder syncs a directory's entries.
 */
#include "platform/flushed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace nimbra::platform {
namespace {

// Loops because write may store fewer bytes than asked for. EINTR retries, and any other error
// stops with false. An empty view returns true without a call.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put < 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Read and write for the owner at most: the files hold the user's secrets. A replacement keeps
// whatever the user took away from the file it replaces.
mode_t new_file_mode(const std::filesystem::path& replaced) {
  constexpr mode_t owner_only = S_IRUSR | S_IWUSR;
  struct stat old {};
  if (::stat(replaced.c_str(), &old) == 0) {
    // Only the owner read and write bits the old file has are kept. An old 0640 file gives 0600
    // and an old 0400 file gives 0400; group and other bits never pass.
    return old.st_mode & owner_only;
  }
  return owner_only;
}

unexpected<replace_failure> failure(replace_failure::step at, int code) {
  return unexpected(replace_failure{at, std::generic_category().message(code)});
}

}  // namespace

expected<void, replace_failure> write_flushed_file(const std::filesystem::path& path,
                                                   std::string_view bytes,
                                                   const std::filesystem::path& replaced) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, new_file_mode(replaced));
  if (fd < 0) {
    return failure(replace_failure::step::create, errno);
  }
  bool done = write_all(fd, bytes) && ::fsync(fd) == 0;
  // errno is read here, after a failed write or fsync and before close can change it.
  int code = errno;
  // A close error counts only if every step before it succeeded, so the first failure's code is
  // the one reported.
  if (::close(fd) != 0 && done) {
    done = false;
    code = errno;
  }
  // The partly written file is removed so that no truncated copy is left at path.
  if (!done) {
    ::unlink(path.c_str());
    return failure(replace_failure::step::write, code);
  }
  return {};
}

void flush_folder(const std::filesystem::path& folder) {
  // An empty folder stands for the current directory, as for a bare file name whose parent path is
  // empty. Any error is ignored.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace nimbra::platform
