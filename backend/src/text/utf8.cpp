/*
 * Checks, repairs and counts UTF-8. The check and the repair walk the text one sequence at a time
 * with platform::utf8_sequence_at, which gives each sequence's length and whether it is whole.
 */
#include "text/utf8.h"

#include <algorithm>

#include "platform/utf8_sequence.h"

namespace nimbra::text {

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto [len, whole] = platform::utf8_sequence_at(bytes, i);
    if (!whole) {
      return false;
    }
    i += len;
  }
  return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto [len, whole] = platform::utf8_sequence_at(bytes, i);
    if (whole) {
      out.append(bytes.substr(i, len));
    } else {
      // An ill-formed sequence is replaced by one U+FFFD, encoded as EF BF BD, and reading goes on
      // after its length.
      out.append("\xEF\xBF\xBD");
    }
    i += len;
  }
  return out;
}

std::size_t count_characters(std::string_view utf8) {
  // Counts the bytes that are not continuation bytes. On text that is not well-formed, this need
  // not match what to_utf8_lossy would make of it.
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace nimbra::text
