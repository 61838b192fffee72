/*
 * Implements log_file on a POSIX descriptor. create_truncated opens the file owner-only, emptied
 * and in append mode; each write pushes the bytes through ::write, and the descriptor is closed
 * when the object is destroyed.
 */
#include "platform/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/private_file.h"

namespace nimbra::platform {
namespace {

class posix_log_file final : public log_file {
 public:
  explicit posix_log_file(int fd) : fd_(fd) {}
  ~posix_log_file() override { ::close(fd_); }

  void write(std::string_view bytes) noexcept override {
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) {
        continue;
      }
      // write is noexcept and returns nothing, so an error or a zero-byte write silently drops the
      // rest of the message.
      if (n <= 0) {
        return;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
};

}  // namespace

expected<std::unique_ptr<log_file>> log_file::create_truncated(const std::filesystem::path& path) {
  const int fd = open_private_file(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND);
  if (fd < 0) {
    return unexpected(std::string(std::strerror(errno)));
  }
  return std::unique_ptr<log_file>(std::make_unique<posix_log_file>(fd));
}

}  // namespace nimbra::platform
