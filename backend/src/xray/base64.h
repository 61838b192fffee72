#pragma once

#include <string>
#include <string_view>

#include "platform/expected.h"

namespace nimbra::xray {

// Decodes Base64 of the standard alphabet with canonical padding: the length must be a multiple
// of 4, "=" may stand only as the last one or two characters of the text, the bits of the last
// character that carry no data must be zero, and nothing else (no line break, no blank) is
// allowed anywhere. The empty text decodes to empty content.
expected<std::string> decode_base64(std::string_view text);

}  // namespace nimbra::xray
