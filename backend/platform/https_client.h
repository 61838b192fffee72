#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/expected.h"

namespace nimbra::platform {

// One request header, sent in place of the client's default (for example User-Agent).
struct https_header {
  std::string name;
  std::string value;
};

// Why a GET gave no body: the request got no usable answer (no connection, a certificate that
// does not chain to the built-in roots, too many redirects, a refused redirect, a status of 400 or
// above, the time limit passed before the answer's headers), or the answer's body could not be read
// to its end (the time limit passed while reading, the body is larger than the cap).
struct https_failure {
  enum class stage { request, body } at;
  std::string text;
};

inline constexpr std::size_t https_body_cap = 10 * 1024 * 1024;

// Fetches `url` with GET and returns the answer's body as it came (bytes, not checked as text).
// No proxy is used; at most 5 redirects are followed, and never from https to another scheme; the
// whole request may take 10 seconds. Only http and https addresses are accepted.
expected<std::string, https_failure> https_get(std::string_view url,
                                               const std::optional<https_header>& header = {});

}  // namespace nimbra::platform
