#pragma once

#include <string_view>

namespace nimbra::shell {

// Returns whether `address` matches `pattern` (an ECMAScript regular expression, searched in the
// address). A pattern that does not compile matches nothing.
bool link_matches(std::string_view pattern, std::string_view address);

}  // namespace nimbra::shell
