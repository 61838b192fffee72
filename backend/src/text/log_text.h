#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nimbra::text {

// The most characters of one outside value that a log line shows; the rest is only counted.
inline constexpr std::size_t log_value_limit = 4000;

// Returns a value that came from outside the program (a subscription or its lines, a host, a
// name, a server's answer or error text) as it may stand in a log line: a carriage return and a
// line feed as \r and \n, the other control characters (below 0x20 but tab, and 0x7F) as \xNN
// with two lower-case hex digits, and every ill-formed UTF-8 sequence as U+FFFD. The value then
// can neither start a line of its own nor reach a terminal as a control sequence. A value longer
// than log_value_limit characters is cut there and followed by how many were left out.
std::string log_safe(std::string_view value);

// Returns the value escaped as log_safe escapes it, but whole: for the records that show a value
// in full, such as a server's entry.
std::string log_safe_in_full(std::string_view value);

}  // namespace nimbra::text
