#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Pieces of addresses and share links, as the log masks tell them apart.
namespace nimbra::text {

// Returns the length of the host that `text` starts with: letters, digits, ".", "-", "_" and the
// bytes of names written in other scripts, or an IPv6 literal in brackets that holds nothing but
// its address (0 when it holds anything else).
std::size_t host_length(std::string_view text);

// Returns where the "://" after the scheme that `text` starts with begins (a letter, then letters,
// digits, "+", "-" or "."), or npos when it starts with none.
std::size_t scheme_end(std::string_view text);

// Returns the text with its ASCII letters in lower case.
std::string lower_case(std::string_view text);

}  // namespace nimbra::text
