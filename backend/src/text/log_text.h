#pragma once

#include <string>
#include <string_view>

namespace nimbra::text {

// Returns a value that came from outside the program (a subscription or its lines, a host, a
// name, a server's answer or error text) as it may stand in a log line: a carriage return and a
// line feed as \r and \n, the other control characters (below 0x20 but tab, and 0x7F) as \xNN
// with two lower-case hex digits, and every ill-formed UTF-8 sequence as U+FFFD. The value then
// can neither start a line of its own nor reach a terminal as a control sequence.
std::string log_safe(std::string_view value);

}  // namespace nimbra::text
