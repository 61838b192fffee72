/*
 * Escapes an outside value for a log line. The value goes through to_utf8_lossy first. Then
 * carriage return and line feed become \r and \n, and other control bytes become \xNN, with tab
 * kept. Nothing is cut.
 */
#include "utils/log_text.h"

#include "utils/utf8.h"

namespace nimbra::utils {

std::string log_safe(std::string_view value) {
  static constexpr char hex_digits[] = "0123456789abcdef";
  const std::string text = to_utf8_lossy(value);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t' || (byte >= 0x20 && byte != 0x7F)) {
      out.push_back(c);
    } else if (c == '\r') {
      out.append("\\r");
    } else if (c == '\n') {
      out.append("\\n");
    } else {
      // The byte 0x1B, for instance, is written as "\x1b".
      out.append({'\\', 'x', hex_digits[byte >> 4], hex_digits[byte & 0x0F]});
    }
  }
  return out;
}

}  // namespace nimbra::utils
