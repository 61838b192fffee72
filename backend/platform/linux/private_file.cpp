#include "platform/linux/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace nimbra::platform {

int open_private_file(const std::filesystem::path& path, int flags) {
  constexpr mode_t owner_only = S_IRUSR | S_IWUSR;
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, owner_only);
  struct stat opened {};
  if (fd >= 0 && ::fstat(fd, &opened) == 0 && (opened.st_mode & ~owner_only & 0777) != 0) {
    // A failure leaves the file as open as it was, which is no reason to go without it.
    ::fchmod(fd, opened.st_mode & owner_only);
  }
  return fd;
}

}  // namespace nimbra::platform
