#pragma once

namespace nimbra::platform {

// Raises the process's soft limit on open files to its hard limit, so that one connect test per
// server never fails for want of descriptors. Does nothing where no such limit exists; a limit
// that cannot be raised is left as it is.
void raise_open_file_limit() noexcept;

}  // namespace nimbra::platform
