#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace nimbra::commands {

// Returns `text` split at every full stop, each piece read as an unsigned 32-bit decimal (digits
// after at most one "+"); an empty piece, any other character or a value that does not fit
// counts 0. Nothing is trimmed.
std::vector<std::uint32_t> version_pieces(std::string_view text);

// Returns whether `offered` names a newer version than `built_in`: at the first position, within
// the shorter list of pieces, where the two differ, the built-in piece is the smaller.
bool is_newer_version(std::string_view built_in, std::string_view offered);

}  // namespace nimbra::commands
