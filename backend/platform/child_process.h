#pragma once

#include <memory>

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

  // Ends the process at once and consumes the handle; a process that has already ended counts as
  // killed. The error text is the system's description.
  expected<void> kill() &&;

 private:
  std::unique_ptr<impl> impl_;
};

}  // namespace nimbra::platform
