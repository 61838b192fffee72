#include "platform/child_process.h"

namespace nimbra::platform {

struct ChildProcess::impl {};

ChildProcess::ChildProcess(std::unique_ptr<impl> state) : impl_(std::move(state)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;
ChildProcess::~ChildProcess() = default;

expected<void> ChildProcess::kill() && {
  impl_.reset();
  return {};
}

}  // namespace nimbra::platform
