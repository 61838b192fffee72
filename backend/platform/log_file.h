#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/expected.h"

namespace nimbra::platform {

// A file opened for writing without any buffering in the program; other openers may read, write
// and delete it meanwhile.
class log_file {
 public:
  // Creates the file, or empties it when present. The error text is the system's description.
  static expected<std::unique_ptr<log_file>> create_truncated(const std::filesystem::path& path);

  virtual ~log_file() = default;
  // Writes all of `bytes` or as much as the system takes; errors are ignored.
  virtual void write(std::string_view bytes) noexcept = 0;
};

}  // namespace nimbra::platform
