/*
 * Makes outside values fit for a log line. Ill-formed UTF-8 becomes U+FFFD, and control characters
 * are escaped. log_safe also cuts a value after log_value_limit characters and says how many it
 * left out, while log_safe_in_full escapes without cutting. The lossy repair runs before the cut
 * is placed, so the cut and the count fall on whole characters.
 */
#include "text/log_text.h"

#include <algorithm>

#include "text/utf8.h"

namespace nimbra::text {
namespace {

// Tab is kept, and other bytes under 0x20 and DEL are escaped. Bytes 0x80 and above pass, as parts
// of the UTF-8 text the callers have already repaired.
bool needs_escape(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\t') || byte == 0x7F;
}

void append_escaped(std::string& out, char c) {
  static constexpr char hex_digits[] = "0123456789abcdef";
  const auto byte = static_cast<unsigned char>(c);
  if (c == '\r') {
    out.append("\\r");
  } else if (c == '\n') {
    out.append("\\n");
  } else {
    out.append("\\x");
    out.push_back(hex_digits[byte >> 4]);
    out.push_back(hex_digits[byte & 0x0F]);
  }
}

// When nothing needs escaping, the value is copied in one step. Otherwise runs between escaped
// bytes are copied, with 16 bytes reserved as headroom for the longer escapes.
std::string escaped(std::string_view value) {
  auto next = std::find_if(value.begin(), value.end(), needs_escape);
  if (next == value.end()) {
    return std::string(value);
  }
  std::string out;
  out.reserve(value.size() + 16);
  auto from = value.begin();
  while (next != value.end()) {
    out.append(from, next);
    append_escaped(out, *next);
    from = next + 1;
    next = std::find_if(from, value.end(), needs_escape);
  }
  out.append(from, value.end());
  return out;
}

// Returns the byte offset at which character number `n` (counted from 0) of UTF-8 text begins,
// or npos when the text has no more than `n` characters.
std::size_t offset_of_character(std::string_view utf8, std::size_t n) {
  // A byte starts a character unless it is a continuation byte (10xxxxxx), and n counts down only
  // on starts. For "aéb" (bytes a, C3, A9, b) and n = 2, byte 0 leaves n at 1 and byte 1 leaves it
  // at 0. Byte 2 is skipped, and byte 3 returns 3.
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && n-- == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string log_safe_in_full(std::string_view value) {
  if (is_valid_utf8(value)) {
    return escaped(value);
  }
  return escaped(to_utf8_lossy(value));
}

// `lossy` owns the repaired copy, so `value` keeps viewing live text for the rest of the call.
std::string log_safe(std::string_view value) {
  std::string lossy;
  if (!is_valid_utf8(value)) {
    lossy = to_utf8_lossy(value);
    value = lossy;
  }
  const auto cut = offset_of_character(value, log_value_limit);
  if (cut == std::string_view::npos) {
    return escaped(value);
  }
  // The remainder is counted from the cut, so a 4003-character value keeps 4000 and ends with "...
  // [3 characters left out]". The suffix is added after escaping and is never escaped itself.
  const auto left_out = count_characters(value.substr(cut));
  return escaped(value.substr(0, cut)) + "... [" + std::to_string(left_out) +
         (left_out == 1 ? " character" : " characters") + " left out]";
}

}  // namespace nimbra::text
