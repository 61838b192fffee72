#include <vector>

#include <gtest/gtest.h>

#include "utils/log_masks.h"

namespace nimbra::utils {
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
      {"address with credentials", mask_subscription("https://u:pw@sub.example/"),
       "https://sub.example"},
      {"pasted text", mask_subscription("dmxlc3M6Ly91"), "[12 bytes]"},
      {"Base64 content", mask_base64("YWJj"), "[4 bytes]"},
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

}  // namespace
}  // namespace nimbra::utils
