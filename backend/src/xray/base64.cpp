/*
 * Decodes standard Base64 through a 256-entry table that maps each byte to its 6-bit value, or to
 * -1 for bytes outside the alphabet. Six bits are shifted in per character, and a byte is emitted
 * as soon as eight are available.
 */
#include "xray/base64.h"

#include <array>
#include <cstdint>

namespace nimbra::xray {
namespace {

constexpr std::int8_t not_in_alphabet = -1;

constexpr std::array<std::int8_t, 256> make_table() {
  std::array<std::int8_t, 256> table{};
  table.fill(not_in_alphabet);
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  }
  return table;
}

constexpr auto table = make_table();

std::string invalid_symbol(char c, std::size_t offset) {
  return "Invalid symbol " + std::to_string(static_cast<unsigned char>(c)) + ", offset " +
         std::to_string(offset) + ".";
}

}  // namespace

expected<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) {
    return unexpected("Invalid input length " + std::to_string(text.size()) + ".");
  }
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') {
    // Only the last two characters are checked for "=". A "=" anywhere else fails the alphabet
    // lookup, so "====" fails at offset 0.
    padding = text[text.size() - 2] == '=' ? 2 : 1;
  }
  const std::size_t data_end = text.size() - padding;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (std::size_t i = 0; i < data_end; ++i) {
    const auto value = table[static_cast<unsigned char>(text[i])];
    if (value == not_in_alphabet) {
      return unexpected(invalid_symbol(text[i], i));
    }
    // The shifts run past 32 bits on long input. Because the value is unsigned, the high bits
    // simply drop off, and only the low bit_count + 8 bits are ever read.
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      // Example "TWE=": T (19) and W (22) give 12 bits, which emit 77 and leave 4 bits. E (4)
      // brings that to 10 bits, which emit 97 ("Ma") and leave 2 bits whose value, 0, passes the
      // check below.
      out.push_back(static_cast<char>((bits >> bit_count) & 0xFF));
    }
  }
  // One padded group leaves 4 (two "=") or 2 (one "=") bits that carry no data.
  if (padding > 0 && (bits & ((1u << bit_count) - 1)) != 0) {
    return unexpected(std::string("Invalid last symbol ") +
                      std::to_string(static_cast<unsigned char>(text[data_end - 1])) + ", offset " +
                      std::to_string(data_end - 1) + ".");
  }
  return out;
}

}  // namespace nimbra::xray
