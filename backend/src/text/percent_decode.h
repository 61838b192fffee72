#pragma once

#include <string>
#include <string_view>

namespace nimbra::text {

// What percent_decoded makes of the bytes it decodes.
enum class decoded_bytes {
  as_they_are,  // any bytes, UTF-8 or not: for texts that are only searched
  lossy_utf8,   // read as UTF-8, every ill-formed sequence becoming U+FFFD: for texts shown or used
};

// Returns `text` with every "%" followed by two hexadecimal digits (either case) replaced by the
// byte they denote; any other "%" and every "+" stay as they are.
std::string percent_decoded(std::string_view text, decoded_bytes bytes);

}  // namespace nimbra::text
