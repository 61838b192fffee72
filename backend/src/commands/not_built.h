#pragma once

#include <string>
#include <string_view>

#include "platform/expected.h"

namespace nimbra::commands {

// The failure of a command whose body this build does not have yet.
inline unexpected<std::string> not_built(std::string_view command) {
  return unexpected("command " + std::string(command) + " is not built yet");
}

}  // namespace nimbra::commands
