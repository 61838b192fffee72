#pragma once

#include <string_view>

#include "platform/expected.h"

namespace nimbra::commands {

// Asks `endpoint` for the newest version and returns whether it is newer than ours. A failure of
// the request or of reading its body is logged as it is and returned as the error.
expected<bool> check_for_update(std::string_view endpoint);

}  // namespace nimbra::commands
