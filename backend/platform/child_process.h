#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expected.h"

namespace nimbra::platform {

// The handle of a started core. Releasing it (destroying it) closes the core's standard input and
// drops the handle; the process keeps running. `kill` ends it.
class ChildProcess {
 public:
  struct impl;
  explicit ChildProcess(std::unique_ptr<impl> state);
  ChildProcess(ChildProcess&&) noexcept;
  ChildProcess& operator=(ChildProcess&&) noexcept;
  ~ChildProcess();

  // Ends the process at once and consumes the handle; returns when the process is gone (waiting
  // a few seconds at most). A process that has already ended counts as killed. The error text is
  // the system's description.
  expected<void> kill() &&;

 private:
  std::unique_ptr<impl> impl_;
};

// The suffix of this system's executables: ".exe" on Windows, none elsewhere.
extern const std::string_view executable_suffix;

// A command that runs one executable with its arguments, passed as they are (no shell).
class core_command {
 public:
  // The executable `name`, with this platform's executable suffix, in `folder`.
  core_command(const std::filesystem::path& folder, std::string_view name);

  void add_args(const std::vector<std::string>& args);

  const std::filesystem::path& program() const { return program_; }
  const std::vector<std::string>& args() const { return args_; }

 private:
  std::filesystem::path program_;
  std::vector<std::string> args_;
};

// Returns the folder that holds the program's own executable, or the system's description of why
// it cannot be determined.
expected<std::filesystem::path> own_executable_dir();

// Returns the command for the executable `name` beside the program's own executable; it never
// searches the PATH. Fails when that folder cannot be determined.
expected<core_command> create_core_command(std::string_view name);

// Starts the command with its standard input, output and error on pipes and the working folder
// and environment of this process. The platform reads and throws away everything the process
// writes and reaps it when it ends, on threads of its own that end with the process. Fails with
// the system's description.
expected<ChildProcess> spawn(const core_command& command);

}  // namespace nimbra::platform
