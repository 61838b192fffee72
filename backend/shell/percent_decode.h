#pragma once

#include <string>
#include <string_view>

namespace nimbra::shell {

// Returns `text` with every "%XY" of two hex digits replaced by its byte and every ill-formed
// UTF-8 sequence of the result replaced by U+FFFD. A "%" without two hex digits stays as it is.
std::string percent_decode_lossy(std::string_view text);

}  // namespace nimbra::shell
