/*
 * Provides the POSIX side of what the fake core needs from the system. Its folder comes from the
 * /proc/self/exe link, and its arguments are taken from argv as they are. Each line is appended
 * with a single O_APPEND write, and the process sleeps in pause until a signal kills it.
 */
#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "fake_core.h"

namespace nimbra::fake_core {

std::filesystem::path own_folder() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
}

long process_id() {
  return ::getpid();
}

std::vector<std::string> arguments(int argc, char** argv) {
  return {argv + 1, argv + argc};
}

bool append_line(const std::filesystem::path& file, const std::string& line) {
  // O_APPEND puts each write at the file's end, even when several cores write at once.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    return false;
  }
  // A short write counts as a failure.
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return written;
}

void wait_for_kill() {
  for (;;) {
    ::pause();
  }
}

}  // namespace nimbra::fake_core
