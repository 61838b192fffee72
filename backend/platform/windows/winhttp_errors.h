#pragma once

#include <windows.h>

#include <string>

namespace nimbra::platform {

// Returns a description of a WinHTTP (or system) error code for a failed request.
std::string winhttp_error_text(DWORD code);

}  // namespace nimbra::platform
