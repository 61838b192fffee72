#pragma once

#include <optional>
#include <string>
#include <string_view>

// The cutting rules of share links: a text divided at every occurrence of a separator, searched
// from the left without overlap, byte for byte.
namespace nimbra::xray {

// Returns the text before the first `separator`, or all of `text` when it holds none.
std::string_view piece0(std::string_view text, std::string_view separator);

// Returns the text between the first and the second `separator` (or the end), or nothing when
// `text` holds no `separator`.
std::optional<std::string_view> piece1(std::string_view text, std::string_view separator);

// Returns `text` with every occurrence of `from` replaced by `to`, in one left-to-right pass.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

// Returns `text` with every line feed removed and then trimmed of Unicode white space at both
// ends.
std::string clean_field(std::string_view text);

}  // namespace nimbra::xray
