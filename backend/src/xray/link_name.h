#pragma once

#include <string>
#include <string_view>

namespace nimbra::xray {

// Returns the name of a share link decoded: every "%" followed by two hexadecimal digits (either
// case) becomes the byte they denote, any other "%" and every "+" stay; the bytes are then read
// as UTF-8, every ill-formed sequence becoming U+FFFD.
std::string decode_link_name(std::string_view name);

}  // namespace nimbra::xray
