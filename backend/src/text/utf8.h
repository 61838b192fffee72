#pragma once

#include <string>
#include <string_view>

namespace nimbra::text {

// Returns whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or code points
// above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Returns `bytes` with every ill-formed sequence replaced by U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

// Returns the number of characters (code points) of well-formed UTF-8 text: every byte but a
// continuation byte starts one.
std::size_t count_characters(std::string_view utf8);

}  // namespace nimbra::text
