#include "platform/move_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace nimbra::platform {
namespace {

unexpected<move_failure> failure(int code) {
  return unexpected(move_failure{code == EEXIST, std::generic_category().message(code)});
}

}  // namespace

expected<void, move_failure> move_without_replacing(const std::filesystem::path& from,
                                                    const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return {};
  }
  if (errno != EINVAL) {
    return failure(errno);
  }
  // File systems without the no-replace rename: a hard link fails as well when the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) {
    return failure(errno);
  }
  if (::unlink(from.c_str()) != 0) {
    const int code = errno;
    ::unlink(to.c_str());
    return failure(code);
  }
  return {};
}

}  // namespace nimbra::platform
