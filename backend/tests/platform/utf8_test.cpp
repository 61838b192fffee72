/*
 * Runs is_valid_utf8 and to_utf8_lossy on the same rows. The lossy form writes U+FFFD once per
 * byte of a lone, overlong, surrogate or out-of-range sequence, but only once for a sequence cut
 * short at the end.
 */
#include <vector>

#include <gtest/gtest.h>

#include "text/utf8.h"

namespace nimbra::text {
namespace {

TEST(utf8, judges_and_repairs_byte_sequences) {
  struct row {
    const char* name;
    std::string bytes;
    bool valid;
    std::string lossy;
  };
  // U+FFFD, the replacement character, in UTF-8.
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<row> rows = {
      {"ascii", "abc", true, "abc"},
      {"two, three and four bytes", "\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x87\xB7", true,
       "\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x87\xB7"},
      {"lone continuation byte",
       "a\xFF"
       "b",
       false, "a" + fffd + "b"},
      {"overlong form", "\xC0\xAF", false, fffd + fffd},
      {"surrogate", "\xED\xA0\x80", false, fffd + fffd + fffd},
      {"cut short at the end", "x\xE4\xBD", false, "x" + fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(is_valid_utf8(r.bytes), r.valid);
    EXPECT_EQ(to_utf8_lossy(r.bytes), r.lossy);
  }
}

}  // namespace
}  // namespace nimbra::text
