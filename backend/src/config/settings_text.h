#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/expected.h"

namespace nimbra::config {

// The deepest nesting of arrays and objects that a settings text may hold: every save writes the
// document recursively, and a deeper one would exhaust the stack.
inline constexpr int max_settings_depth = 256;

// Returns the document that a settings text holds. Fails with the reader's description of the first
// fault in the text: where it stops parsing, holds a number beyond the range of a double, or nests
// deeper than max_settings_depth; the description gives the fault's line and column where they are
// known.
expected<nlohmann::json> parse_settings_text(std::string_view text);

}  // namespace nimbra::config
