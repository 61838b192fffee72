#pragma once

#include <cstddef>
#include <string_view>

namespace nimbra::platform {

// One UTF-8 sequence: how many bytes from its start belong to it (at least 1), and whether they
// form a whole, well-formed character. An ill-formed run is the lead byte and the continuation
// bytes that still fit it.
struct utf8_sequence {
  std::size_t length;
  bool whole;
};

// Returns the sequence that starts at `at` (< bytes.size()); overlong forms, surrogates and code
// points above U+10FFFF are ill-formed.
utf8_sequence utf8_sequence_at(std::string_view bytes, std::size_t at);

}  // namespace nimbra::platform
