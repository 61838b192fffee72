#pragma once

#include <string_view>

// Addresses of our own services, fixed when the program is built.
namespace nimbra::utils {

// The version endpoint: answers the newest release's version as plain text.
inline constexpr std::string_view version_endpoint =
    "https://updates.nimbra.example/info/desktop_version";

}  // namespace nimbra::utils
