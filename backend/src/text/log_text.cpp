#include "text/log_text.h"

#include <algorithm>

#include "text/utf8.h"

namespace nimbra::text {
namespace {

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

}  // namespace

std::string log_safe(std::string_view value) {
  std::string lossy;
  if (!is_valid_utf8(value)) {
    lossy = to_utf8_lossy(value);
    value = lossy;
  }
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

}  // namespace nimbra::text
