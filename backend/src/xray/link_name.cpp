/*
 * Percent-decodes a link name byte by byte and then reads the bytes as UTF-8.
 */
#include "xray/link_name.h"

#include "text/utf8.h"

namespace nimbra::xray {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

std::string decode_link_name(std::string_view name) {
  std::string bytes;
  bytes.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // A "%" is decoded only when two hex digits follow it. "a%20b" becomes "a b", while "%zz" and
    // a trailing "%4" are copied unchanged.
    if (name[i] == '%' && i + 2 < name.size() && hex_value(name[i + 1]) >= 0 &&
        hex_value(name[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(name[i + 1]) * 16 + hex_value(name[i + 2])));
      i += 2;
    } else {
      bytes.push_back(name[i]);
    }
  }
  return text::to_utf8_lossy(bytes);
}

}  // namespace nimbra::xray
