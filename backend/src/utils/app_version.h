#pragma once

#include <string_view>

namespace nimbra::utils {

// The program's own version, compared with the one the version endpoint names.
inline constexpr std::string_view app_version = "0.2.3";

}  // namespace nimbra::utils
