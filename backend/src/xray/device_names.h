#pragma once

#include <string_view>

namespace nimbra::xray {

// Returns whether Windows takes the file name `name` for a device rather than a file: CON, PRN,
// AUX, NUL, COM0 to COM9 and LPT0 to LPT9 (also with a superscript 1, 2 or 3), in any case, alone
// or followed by blanks or by a dot and anything after it.
bool names_a_device(std::string_view name);

}  // namespace nimbra::xray
