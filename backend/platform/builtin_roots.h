#pragma once

#include <cstddef>
#include <string_view>

namespace nimbra::platform {

// The public root authorities that server certificates must chain to, as one PEM text, and how
// many certificates it holds. Embedded when the program is built; the system's store is not used.
extern const std::string_view builtin_roots_pem;
extern const std::size_t builtin_roots_count;

}  // namespace nimbra::platform
