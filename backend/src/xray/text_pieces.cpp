/*
 * Cuts text into fields by the first occurrences of a separator, replaces substrings, and trims
 * Unicode white space. To trim, it decodes just enough UTF-8 at either end to recognise one
 * white-space code point at a time.
 */
#include "xray/text_pieces.h"

#include <array>
#include <cstdint>

namespace nimbra::xray {
namespace {

// The code points with the Unicode White_Space property.
bool is_white_space(std::uint32_t c) {
  constexpr std::array<std::uint32_t, 9> singles = {0x20,   0x85,   0xA0,   0x1680, 0x2028,
                                                    0x2029, 0x202F, 0x205F, 0x3000};
  if ((c >= 0x09 && c <= 0x0D) || (c >= 0x2000 && c <= 0x200A)) {
    return true;
  }
  for (const auto s : singles) {
    if (c == s) {
      return true;
    }
  }
  return false;
}

// Returns the byte length of the white-space code point that starts `text`, or 0.
std::size_t leading_space(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 < 0x80) {
    return is_white_space(b0) ? 1 : 0;
  }
  // A continuation byte (0x80 to 0xBF) as the first byte, or text shorter than the sequence,
  // counts as no white space.
  std::size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (length == 0 || text.size() < length) {
    return 0;
  }
  // 0x7F >> length keeps the payload bits of the lead byte. Example: E3 80 80 gives 3, then 0xC0,
  // then 0x3000, which is white space, so 3 is returned.
  std::uint32_t c = b0 & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) {
      return 0;
    }
    c = (c << 6) | (b & 0x3F);
  }
  return is_white_space(c) ? length : 0;
}

// Returns the byte length of the white-space code point that ends `text`, or 0.
std::size_t trailing_space(std::string_view text) {
  std::size_t start = text.size();
  // This walks back at most four bytes to the last byte that is not a continuation byte, where the
  // final code point starts.
  for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    start = text.size() - back;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) {
      break;
    }
  }
  if (start == text.size()) {
    return 0;
  }
  const std::size_t length = text.size() - start;
  // The end is trimmed only if the code point starting there is white space and reaches exactly to
  // the end of the text.
  return leading_space(text.substr(start)) == length ? length : 0;
}

}  // namespace

std::string_view piece0(std::string_view text, std::string_view separator) {
  // When the separator is missing, the whole text is returned.
  return text.substr(0, text.find(separator));
}

std::optional<std::string_view> piece1(std::string_view text, std::string_view separator) {
  const auto first = text.find(separator);
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  const auto rest = text.substr(first + separator.size());
  // The piece runs only up to the next occurrence of the same separator. piece1("a#b#c", "#")
  // gives "b", and a missing separator gives nothing.
  return rest.substr(0, rest.find(separator));
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern would match at every position and never advance the loop, so the text is
  // returned unchanged.
  if (from.empty()) {
    return std::string(text);
  }
  std::string out;
  out.reserve(text.size());
  for (;;) {
    const auto at = text.find(from);
    out.append(text.substr(0, at));
    if (at == std::string_view::npos) {
      return out;
    }
    out.append(to);
    text.remove_prefix(at + from.size());
  }
}

std::string clean_field(std::string_view text) {
  // Line feeds are removed everywhere, while other white space is removed only at the two ends: "
  // a\nb\t" becomes "ab", but "a b" stays as it is.
  std::string without_line_feeds = replace_all(text, "\n", "");
  std::string_view trimmed = without_line_feeds;
  while (const auto n = leading_space(trimmed)) {
    trimmed.remove_prefix(n);
  }
  while (const auto n = trailing_space(trimmed)) {
    trimmed.remove_suffix(n);
  }
  return std::string(trimmed);
}

}  // namespace nimbra::xray
