#pragma once

#include <string>
#include <string_view>

namespace nimbra::text {

// Returns whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or code points
// above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Returns `bytes` with every ill-formed sequence replaced by U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace nimbra::text
