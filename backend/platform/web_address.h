#pragma once

#include <optional>
#include <string>
#include <string_view>

// Address handling that the HTTPS clients share; no system calls.
namespace nimbra::platform {

// Returns whether `text` starts with "http://" or "https://", the scheme in any case.
bool has_web_scheme(std::string_view text);

// Returns whether `url` has a web scheme and no NUL byte: an address the HTTPS clients may send.
bool is_web_address(std::string_view url);

// Returns `url` with every byte that a request line cannot carry (controls, blanks, bytes above
// 0x7F) percent-encoded; everything else stays as written.
std::string sendable_address(std::string_view url);

// Returns the address that a redirect's `location` names, seen from `from`: an absolute address,
// one that starts with "//" (scheme of `from`), with "/" (host of `from`) or a relative path
// (resolved against the folder of `from`'s path).
std::string redirect_target(std::string_view from, std::string_view location);

inline constexpr std::string_view https_downgrade_refusal =
    "refused a redirect from an https address to one that is not https";
inline constexpr std::string_view non_web_redirect_refusal =
    "refused a redirect to an address that is not http or https";

// Returns why a redirect from `from` to the address `to` must not be followed, or nothing when it
// may be. An https address leads only to https, so that nothing the request carries goes out in
// clear; an http address leads to http or https.
std::optional<std::string_view> redirect_refusal(std::string_view from, std::string_view to);

}  // namespace nimbra::platform
