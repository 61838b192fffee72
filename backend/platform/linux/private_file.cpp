#include "platform/linux/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbra::platform {

int open_private_file(const std::filesystem::path& path, int flags) {
  constexpr mode_t owner_only = S_IRUSR | S_IWUSR;
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, owner_only);
  struct stat opened {};
  if (fd < 0 || ::fstat(fd, &opened) != 0 || (opened.st_mode & 0777 & ~owner_only) == 0) {
    return fd;
  }
  const mode_t narrowed = opened.st_mode & owner_only;
  // Whoever opened the file while it was open to others could read on after a chmod: a file that
  // is emptied anyway is made anew instead.
  if ((flags & O_TRUNC) != 0 && ::unlink(path.c_str()) == 0) {
    ::close(fd);
    return ::open(path.c_str(), flags | O_CLOEXEC | O_EXCL, narrowed);
  }
  // A failure leaves the file as open as it was, which is no reason to go without it.
  ::fchmod(fd, narrowed);
  return fd;
}

}  // namespace nimbra::platform
