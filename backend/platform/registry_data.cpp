/*
 * Builds the raw bytes that registry values are set with. A DWORD becomes four little-endian
 * bytes. A string becomes UTF-16LE ending in a zero unit, with the UTF-8 decoded by hand and
 * U+FFFD put for each byte that starts no well-formed sequence.
 */
#include "platform/registry.h"

namespace nimbra::platform::registry {
namespace {

constexpr char32_t replacement = 0xFFFD;

// Decodes one code point at `i` and moves `i` past it; a malformed sequence yields U+FFFD and
// moves past its first byte only.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  char32_t point = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, point = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, point = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, point = lead & 0x07, least = 0x10000;
  } else {
    // Lead bytes 0x80–0xBF and 0xF8–0xFF start no sequence. 0xF5–0xF7 get past this point and fail
    // the range check below.
    ++i;
    return replacement;
  }
  if (i + length > text.size()) {
    ++i;
    return replacement;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return replacement;
    }
    point = (point << 6) | (next & 0x3F);
  }
  // `least` rejects overlong forms. For example, C0 80 decodes to 0, which is below 0x80, so it
  // gives U+FFFD and the 80 is then read on its own as a second U+FFFD.
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    ++i;
    return replacement;
  }
  i += length;
  return point;
}

void push_unit(std::vector<std::uint8_t>& out, char16_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

}  // namespace

std::vector<std::uint8_t> dword_data(std::uint32_t value) {
  // 0x12345678 gives 78 56 34 12.
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::vector<std::uint8_t> sz_data(std::string_view text) {
  std::vector<std::uint8_t> out;
  // Each input byte yields at most two output bytes (a four-byte sequence becomes a four-byte
  // surrogate pair), plus two bytes for the terminator.
  out.reserve(2 * text.size() + 2);
  for (std::size_t i = 0; i < text.size();) {
    const char32_t point = next_code_point(text, i);
    if (point < 0x10000) {
      push_unit(out, static_cast<char16_t>(point));
    } else {
      // U+1F600: rest = 0xF600, giving the units 0xD83D and 0xDE00, written as 3D D8 00 DE.
      const char32_t rest = point - 0x10000;
      push_unit(out, static_cast<char16_t>(0xD800 + (rest >> 10)));
      push_unit(out, static_cast<char16_t>(0xDC00 + (rest & 0x3FF)));
    }
  }
  push_unit(out, 0);
  return out;
}

}  // namespace nimbra::platform::registry
