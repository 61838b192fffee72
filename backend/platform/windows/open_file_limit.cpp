#include "platform/open_file_limit.h"

namespace nimbra::platform {

// Windows sets no per-process limit on open sockets.
void raise_open_file_limit() noexcept {}

}  // namespace nimbra::platform
