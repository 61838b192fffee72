#include <vector>

#include <gtest/gtest.h>

#include "text/log_masks.h"
#include "text/log_text.h"

namespace nimbra::text {
namespace {

TEST(log_masks, hide_credentials) {
  struct row {
    const char* name;
    std::string masked;
    const char* expected;
  };
  const std::vector<row> rows = {
      {"share link", mask_share_link("vless://9f1c-secret@h.example:443?x=1#n"),
       "vless://***@h.example:443?x=1#n"},
      {"link without @ keeps its name only", mask_share_link("vmess://eyJpZCI6InNlY3JldCJ9#n"),
       "vmess://***#n"},
      {"link without @ or name", mask_share_link("ss://c2VjcmV0"), "ss://***"},
      {"text without a scheme", mask_share_link("plain text"), "plain text"},
      {"address", mask_subscription("https://sub.example/t0ken/x?k=v"), "https://sub.example"},
      {"address without its port", mask_subscription("https://sub.example:8443?t=1"),
       "https://sub.example"},
      {"IPv6 address without its port", mask_subscription("https://[2001:db8::1]:8443/t"),
       "https://[2001:db8::1]"},
      {"address with credentials", mask_subscription("https://u:pw@sub.example:1/"),
       "https://sub.example"},
      {"pasted text", mask_subscription("dmxlc3M6Ly91"), "[12 characters]"},
      {"Base64 content", mask_base64("YWJj"), "[4 characters]"},
      {"content counted in characters, not bytes", mask_base64("YW\u00e9\U0001F600"),
       "[4 characters]"},
      {"hand-added link", mask_manual_link("vless://id@h:1#n"), "vless://***@h:1#n"},
      {"hand-added text without a scheme", mask_manual_link("secret-text"), "***"},
      {"decoded lines", mask_link_lines("trojan://a@h:1#x\nvless://b@i:2#y\n"),
       "trojan://***@h:1#x\nvless://***@i:2#y\n"},
      {"decoded line without a link", mask_link_lines("plain"), "plain"},
      {"address inside an error text",
       mask_address_in("failed for https://s.example/tok: refused", "https://s.example/tok"),
       "failed for https://s.example: refused"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.masked, r.expected);
  }
}

TEST(log_safe, escapes_what_could_forge_a_line_or_reach_a_terminal) {
  struct row {
    const char* name;
    std::string value;
    const char* logged;
  };
  const std::vector<row> rows = {
      {"a carriage return that would start a fake line",
       "h.example\r[00:00:01.000] (1) INFO   forged",
       "h.example\\r[00:00:01.000] (1) INFO   forged"},
      {"a line feed", "a\nb", "a\\nb"},
      {"an escape sequence", "\x1b[2J", "\\x1b[2J"},
      {"NUL bytes", std::string("a\0\0b", 4), "a\\x00\\x00b"},
      {"DEL and the other controls", "\x7f\x01\x1f", "\\x7f\\x01\\x1f"},
      {"tab, non-ASCII text and backslashes stay", "a\tb \u00e9 \\n", "a\tb \u00e9 \\n"},
      {"ill-formed UTF-8 becomes U+FFFD", "a\xff\xc3", "a\uFFFD\uFFFD"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(log_safe(r.value), r.logged);
  }
}

}  // namespace
}  // namespace nimbra::text
