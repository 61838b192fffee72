#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/link_pattern.h"

namespace nimbra::shell {
namespace {

constexpr const char* pattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

TEST(link_pattern, opens_only_links_of_the_three_kinds_with_a_word_character) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://example.org/help", true},
      {"http://example.org", true},
      {"mailto:support@example.org", true},
      {"tel:12345", true},
      {"tel:+12345", false},  // a word character must follow the colon
      {"mailto:.x@example.org", false},
      {"https://-bad.example.org", false},
      {"https://", false},
      {"https://a", false},  // something must follow the first word character
      {"ftp://example.org", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {" https://example.org", false},  // anchored at the start
      {"nimbra://localhost/home", false},
  };
  for (const auto& [address, opened] : cases) {
    SCOPED_TRACE(address);
    EXPECT_EQ(link_matches(pattern, address), opened);
  }
}

TEST(link_pattern, a_pattern_that_does_not_compile_matches_nothing) {
  EXPECT_FALSE(link_matches("((", "https://example.org"));
}

}  // namespace
}  // namespace nimbra::shell
