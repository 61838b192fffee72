#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbra::utils {

// Returns the first two bytes of `name` when they are whole characters (two one-byte characters
// or one two-byte character, with the third byte, if any, beginning a character); otherwise none.
std::optional<std::string> get_country_code(std::string_view name);

}  // namespace nimbra::utils
