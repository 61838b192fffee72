#pragma once

#include <filesystem>
#include <string>

#include "platform/expected.h"

namespace nimbra::platform {

// Why a move did not happen: something already bears the target's name, or another fault with
// the system's description.
struct move_failure {
  bool target_exists;
  std::string description;
};

// Moves `from` to `to` in one step unless something already bears the name `to`: an existing
// entry is never replaced.
expected<void, move_failure> move_without_replacing(const std::filesystem::path& from,
                                                    const std::filesystem::path& to);

}  // namespace nimbra::platform
