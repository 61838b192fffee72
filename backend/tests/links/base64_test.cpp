/*
 * Table tests of decode_base64, which accepts only padded, standard-alphabet text whose unused
 * bits are zero. A second test round-trips all 256 byte values through an encoder written out
 * here.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xray/base64.h"

namespace nimbra::xray {
namespace {

TEST(base64, decodes_canonical_text_only) {
  struct row {
    const char* name;
    std::string text;
    bool ok;
    std::string decoded = {};
  };
  // Each refusal must carry a non-empty error. 'YR==' and 'YWJ=' fail because their last character
  // sets bits that no byte uses, so a second spelling of the same bytes is not accepted.
  const std::vector<row> rows = {
      {"empty text is empty content", "", true, ""},
      {"no padding", "YWJj", true, "abc"},
      {"one =", "YWI=", true, "ab"},
      {"two =", "YQ==", true, "a"},
      {"+ and / of the standard alphabet", "+/+/", true, "\xfb\xff\xbf"},
      {"bytes that are not text", "/w==", true, "\xff"},
      {"a link", "dmxlc3M6Ly91QGg6MSNu", true, "vless://u@h:1#n"},
      {"missing padding", "YQ", false},
      {"missing one =", "YWI", false},
      {"length not a multiple of 4", "YWJjZ", false},
      {"trailing line feed", "YWJj\n", false},
      {"trailing CR LF", "YWJj\r\n", false},
      {"line feed inside", "YW\nJj", false},
      {"blank inside", "YW Jj", false},
      {"blank at the end", "YWI= ", false},
      {"URL-safe - and _", "-_-_", false},
      {"= inside the text", "YQ==YWJj", false},
      {"= before data in the last group", "Y=Q=", false},
      {"three =", "Y===", false},
      {"only padding", "====", false},
      {"non-zero bits after two =", "YR==", false},
      {"non-zero bits after one =", "YWJ=", false},
      {"a byte outside ASCII", "YW\xc3\xa9", false},
      {"U+FFFD of a lossy read", "YW\xef\xbf\xbd", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto got = decode_base64(r.text);
    ASSERT_EQ(got.has_value(), r.ok) << (got ? *got : got.error());
    if (r.ok) {
      EXPECT_EQ(*got, r.decoded);
    } else {
      EXPECT_FALSE(got.error().empty());
    }
  }
}

TEST(base64, decodes_every_byte_value) {
  std::string all;
  for (int i = 0; i < 256; ++i) {
    all.push_back(static_cast<char>(i));
  }
  // The loop builds padded text for bytes 0 to 255. 256 bytes make 85 full groups plus a last
  // group of one byte, which ends in '=='.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  for (std::size_t i = 0; i < all.size(); i += 3) {
    const auto b = [&](std::size_t k) {
      return k < all.size() ? static_cast<unsigned char>(all[k]) : 0u;
    };
    const unsigned group = (b(i) << 16) | (b(i + 1) << 8) | b(i + 2);
    // left counts the bytes still to encode from i: with 1 left the last two characters are '=',
    // with 2 left only the last one is.
    const std::size_t left = all.size() - i;
    encoded += alphabet[(group >> 18) & 63];
    encoded += alphabet[(group >> 12) & 63];
    encoded += left > 1 ? alphabet[(group >> 6) & 63] : '=';
    encoded += left > 2 ? alphabet[group & 63] : '=';
  }
  const auto got = decode_base64(encoded);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(*got, all);
}

}  // namespace
}  // namespace nimbra::xray
