#pragma once

#include <string>
#include <string_view>

// Address handling that the HTTPS clients share; no system calls.
namespace nimbra::platform {

// Returns whether `url` is an http or https address (the scheme in any case) without a NUL byte.
bool is_web_address(std::string_view url);

// Returns `url` with every byte that a request line cannot carry (controls, blanks, bytes above
// 0x7F) percent-encoded; everything else stays as written.
std::string sendable_address(std::string_view url);

// Returns the address that a redirect's `location` names, seen from `from`: an absolute address,
// one that starts with "//" (scheme of `from`), with "/" (host of `from`) or a relative path
// (resolved against the folder of `from`'s path).
std::string redirect_target(std::string_view from, std::string_view location);

}  // namespace nimbra::platform
