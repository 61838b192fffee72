/*
 * Checks the xray text helpers. piece0 gives the text before the first separator, or the whole
 * text when there is none. piece1 gives the text between the first and second occurrences, or up
 * to the end; it gives nullopt when the separator is absent. replace_all substitutes
 * non-overlapping matches. clean_field drops line feeds everywhere and trims blank characters,
 * including some non-ASCII spaces, from both ends.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xray/text_pieces.h"

namespace nimbra::xray {
namespace {

TEST(text_pieces, cut_at_the_first_occurrences) {
  EXPECT_EQ(piece0("a#b#c", "#"), "a");
  EXPECT_EQ(piece0("abc", "#"), "abc");
  EXPECT_EQ(piece1("a#b#c", "#"), "b");
  EXPECT_EQ(piece1("a#b", "#"), "b");
  EXPECT_EQ(piece1("a#", "#"), "");
  EXPECT_EQ(piece1("abc", "#"), std::nullopt);
  EXPECT_EQ(piece1("x&sni=a&xsni=b", "sni="), "a&x") << "found inside a longer word";
  // The second search starts after the first match, so in "aaaa" the matches sit at 0 and 2 and
  // the piece between them is empty.
  EXPECT_EQ(piece1("aaaa", "aa"), "") << "no overlap";
}

TEST(text_pieces, replace_in_one_pass) {
  // Matching is exact and case-sensitive, so the lowercase "%2f" stays.
  EXPECT_EQ(replace_all("%2F%2Fa%2f", "%2F", "/"), "//a%2f");
  EXPECT_EQ(replace_all("- A- A, B", "- A", ""), ", B");
  // An empty pattern leaves the text unchanged.
  EXPECT_EQ(replace_all("x", "", "y"), "x");
}

TEST(text_pieces, clean_removes_line_feeds_and_trims_unicode_space) {
  struct row {
    const char* name;
    std::string text;
    std::string cleaned;
  };
  const std::vector<row> rows = {
      {"blanks and tabs", " \t443\t ", "443"},
      {"line feeds anywhere", "4\n4\n3", "443"},
      {"carriage return at the end", "host\r", "host"},
      {"no-break space and ideographic space", "\xC2\xA0h\xE3\x80\x80", "h"},
      {"space inside stays", "a b", "a b"},
      {"other non-ASCII stays", "\xE4\xBD\xA0", "\xE4\xBD\xA0"},
      {"only space", " \r\n\t", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(clean_field(r.text), r.cleaned);
  }
}

}  // namespace
}  // namespace nimbra::xray
