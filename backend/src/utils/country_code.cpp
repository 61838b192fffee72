/*
 * Takes a country code from a server's name: its first two bytes, when they end on a character
 * boundary.
 */
#include "utils/country_code.h"

namespace nimbra::utils {
namespace {

bool is_ascii(unsigned char byte) {
  return byte < 0x80;
}
bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}
bool is_two_byte_lead(unsigned char byte) {
  return byte >= 0xC2 && byte <= 0xDF;
}

}  // namespace

std::optional<std::string> get_country_code(std::string_view name) {
  if (name.size() < 2) {
    return std::nullopt;
  }
  const auto first = static_cast<unsigned char>(name[0]);
  const auto second = static_cast<unsigned char>(name[1]);
  // Accepts two ASCII bytes, such as "US", or one two-byte character. The lead bytes 0xC0 and 0xC1
  // are refused.
  const bool whole =
      (is_ascii(first) && is_ascii(second)) || (is_two_byte_lead(first) && is_continuation(second));
  // A continuation byte in third place means the first two bytes do not end a character. A name of
  // exactly two bytes skips this check.
  if (!whole || (name.size() > 2 && is_continuation(static_cast<unsigned char>(name[2])))) {
    return std::nullopt;
  }
  return std::string(name.substr(0, 2));
}

}  // namespace nimbra::utils
