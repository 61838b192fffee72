#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/expected.h"
#include "platform/https_client.h"

namespace nimbra::text {

// Fetches `url` with GET and returns the body read as text: bytes that are not UTF-8 become
// U+FFFD. The error texts never hold the address itself, only its scheme and host.
expected<std::string, platform::https_failure> fetch_text(
    std::string_view url, const std::optional<platform::https_header>& header = {});

}  // namespace nimbra::text
