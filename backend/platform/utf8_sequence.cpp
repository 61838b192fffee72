/*
 * Measures one UTF-8 sequence from its lead byte's rule, counting the continuation bytes that fit
 * before the first one that does not.
 */
#include "platform/utf8_sequence.h"

#include <cstdint>

namespace nimbra::platform {
namespace {

struct lead_rule {
  std::size_t length = 0;  // 0: the byte cannot start a sequence
  std::uint8_t second_min = 0x80;
  std::uint8_t second_max = 0xBF;
};

lead_rule rule_for(std::uint8_t lead) {
  if (lead < 0x80) {
    return {1};
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    return {2};
  }
  // E0 needs a second byte of A0 or more, which bars overlong forms. ED allows at most 9F, which
  // bars surrogates. F0 and F4 apply the same idea, the F4 limit keeping code points within
  // U+10FFFF.
  if (lead >= 0xE0 && lead <= 0xEF) {
    return {3, static_cast<std::uint8_t>(lead == 0xE0 ? 0xA0 : 0x80),
            static_cast<std::uint8_t>(lead == 0xED ? 0x9F : 0xBF)};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return {4, static_cast<std::uint8_t>(lead == 0xF0 ? 0x90 : 0x80),
            static_cast<std::uint8_t>(lead == 0xF4 ? 0x8F : 0xBF)};
  }
  return {};
}

}  // namespace

utf8_sequence utf8_sequence_at(std::string_view s, std::size_t at) {
  const lead_rule rule = rule_for(static_cast<std::uint8_t>(s[at]));
  if (rule.length == 0) {
    return {1, false};
  }
  std::size_t n = 1;
  while (n < rule.length && at + n < s.size()) {
    const auto b = static_cast<std::uint8_t>(s[at + n]);
    const std::uint8_t min = n == 1 ? rule.second_min : 0x80;
    const std::uint8_t max = n == 1 ? rule.second_max : 0xBF;
    if (b < min || b > max) {
      break;
    }
    ++n;
  }
  // For E2 82 41, n stops at 2 on the 41 and the result is {2, false}, so the 41 is then read as
  // its own character.
  return {n, n == rule.length};
}

}  // namespace nimbra::platform
