#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace nimbra::text {

// Returns the compact JSON text of `value`: no blanks, every ill-formed UTF-8 sequence in its
// texts replaced by U+FFFD. The settings, the server files and the bridge's answers are written so.
std::string compact_json(const nlohmann::json& value);

// Returns `text` with every double quote removed.
std::string without_quotes(std::string text);

}  // namespace nimbra::text
