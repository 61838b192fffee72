/*
 * Checks that get_country_code returns the first two bytes of a server name only when they form
 * whole UTF-8 characters, either two single-byte characters or one two-byte character, and nothing
 * otherwise.
 */
#include <optional>

#include <gtest/gtest.h>

#include "utils/country_code.h"

namespace nimbra::utils {
namespace {

// A name of one byte has no code, nor does one whose first two bytes split a longer character. In
// "A" followed by a two-byte character, the second byte is only the first half of that character.
TEST(get_country_code, first_two_bytes_only_when_they_are_whole_characters) {
  struct row {
    const char* name;
    std::string_view server_name;
    std::optional<std::string> code;
  };
  const std::vector<row> rows = {
      {"a two-letter prefix", "DE Frankfurt", "DE"},
      {"exactly two letters", "US", "US"},
      {"a two-byte character first", "\xC3\x91u server", "\xC3\x91"},
      {"a lone two-byte character", "\xC3\x91", "\xC3\x91"},
      {"one byte", "A", std::nullopt},
      {"empty", "", std::nullopt},
      {"a three-byte character first", "\xE6\x97\xA5\xE6\x9C\xAC", std::nullopt},
      {"a flag", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Germany", std::nullopt},
      {"a letter, then a two-byte character", "A\xC3\xA9", std::nullopt},
      {"a letter, then a three-byte character", "A\xE6\x97\xA5", std::nullopt},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(get_country_code(r.server_name), r.code);
  }
}

}  // namespace
}  // namespace nimbra::utils
