/*
 * Reads a whole file in 16 KiB chunks until end of file. Returns the bytes, or the errno of the
 * failed open or read; EINTR retries the read.
 */
#include "platform/read_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace nimbra::platform {

expected<std::string, int> read_whole_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return unexpected(errno);
  }
  std::string bytes;
  std::array<char, 16384> chunk{};
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      // errno is saved before close, which may change it.
      const int code = errno;
      ::close(fd);
      return unexpected(code);
    }
    if (got == 0) {
      break;
    }
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

}  // namespace nimbra::platform
