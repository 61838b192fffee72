#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace nimbra::platform {

// Returns the system's description of a Windows error code, without the trailing line break.
std::string system_message(DWORD code);

// Returns the UTF-16 form of UTF-8 text.
std::wstring to_wide(std::string_view utf8);

// Returns the UTF-8 form of UTF-16 text (an unpaired surrogate becomes U+FFFD).
std::string from_wide(std::wstring_view wide);

}  // namespace nimbra::platform
