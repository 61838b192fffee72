// The strict Base64 decoder on any text: whatever it accepts must be the canonical encoding of
// what it returns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "xray/base64.h"

namespace {

// Reference padded encoder: each group of up to 3 bytes becomes 4 characters. A decoded result
// therefore round-trips only if the input was already in this exact form.
std::string encode(std::string_view bytes) {
  static constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // n is the number of real bytes in this group; missing bytes shift in as zero.
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0U);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // Character k is written when k <= n, so 1 byte gives 2 characters plus '==', and 2 bytes
      // give 3 characters plus '='.
      text += k <= n ? alphabet[group >> (18 - 6 * k) & 63] : '=';
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto decoded = nimbra::xray::decode_base64(text);
  if (decoded && encode(*decoded) != text) {
    std::abort();
  }
  return 0;
}
