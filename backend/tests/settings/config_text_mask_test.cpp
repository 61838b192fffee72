/*
 * Checks mask_settings_text, which returns the settings text with secrets hidden and every other
 * byte as read. Only the top-level members sub, manual_servers and servers are changed. sub keeps
 * the scheme and host of an address and shows any other text by its length. manual_servers hides
 * user parts, credential query values and whole elements without a scheme, and servers hides what
 * follows a scheme in server names.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/config_text_mask.h"

namespace nimbra::config {
namespace {

TEST(config_text_mask, hides_the_subscription_hand_added_links_and_links_in_names_only) {
  // Lengths count characters: a 12-character pasted value shows as "[12 characters]", and a single
  // one as "[1 character]". Past a NUL byte that ends the document, the rest is shown only by its
  // length; the bracketed link there is 19 characters.
  struct row {
    const char* name;
    std::string text;
    std::string masked;
  };
  // Under sub, every text at any depth is replaced, keys included. Under manual_servers, object
  // keys become *** while the links in their values are masked. In servers, only the names one
  // level inside each entry or member are masked, not their values or keys further down. A key
  // written with escapes still counts as the name it spells.
  const std::vector<row> rows = {
      {"address shows scheme and host",
       R"({"sub":"https://sub.example.net:8443/token/abc123?x=1","new":true})",
       R"({"sub":"https://sub.example.net","new":true})"},
      {"pasted text shows its length", R"({"sub": "dmxlc3M6Ly9h", "tun":false})",
       R"({"sub": "[12 characters]", "tun":false})"},
      {"a share link pasted as the subscription shows its length",
       R"({"sub":"vmess://eyJpZCI6InVpZC01ZWNyZXQifQ"})", R"({"sub":"[34 characters]"})"},
      {"credentials in the query of a hand-added link",
       R"({"manual_servers":["hysteria2://u@h:1?obfs-password=5ecret#H"]})",
       R"({"manual_servers":["hysteria2://***@h:1?obfs-password=***#H"]})"},
      {"user ids of hand-added links, and a whole element without a scheme",
       R"({"manual_servers":["vless://uuid-1@h:1#a", "x-secret"],"s":"vless://keep@h"})",
       R"({"manual_servers":["vless://***@h:1#a", "***"],"s":"vless://keep@h"})"},
      {"nested keys named alike stay", R"({"o":{"sub":"https://a.example/t"}})",
       R"({"o":{"sub":"https://a.example/t"}})"},
      {"layout stands as read", "{\n\t\"sub\":\"\",\n\t\"manual_servers\":[]\n}",
       "{\n\t\"sub\":\"\",\n\t\"manual_servers\":[]\n}"},
      {"links held in a text instead of an array", R"({"manual_servers":"vless://uuid@h:1#a"})",
       R"({"manual_servers":"vless://***@h:1#a"})"},
      {"an address inside an array", R"({"sub":["https://a.example/t0ken"],"new":true})",
       R"({"sub":["https://a.example"],"new":true})"},
      {"servers' names holding a second link, other names as read",
       R"({"servers":[{"A vmess://eyJpZCI6IjEifQ":{"domain":"h","port":1}},)"
       R"({"T\u00f6kyo":{"domain":"vmess://x","port":2}}],"selected_server":"a.example"})",
       R"({"servers":[{"A vmess://***":{"domain":"h","port":1}},)"
       R"({"T\u00f6kyo":{"domain":"vmess://x","port":2}}],"selected_server":"a.example"})"},
      {"a key written with escapes", R"({"s\u0075b":"https://a.example/t0ken"})",
       R"({"s\u0075b":"https://a.example"})"},
      {"every text under the subscription's key, keys of nested objects too",
       R"({"sub":{"a":["x",{"b":"y"}]},"x":"keep"})",
       R"({"sub":{"[1 character]":["[1 character]",{"[1 character]":"[1 character]"}]},"x":"keep"})"},
      {"a key beside the links and a top-level member named alike",
       R"({"manual_servers":[{"k":"vless://u@h:1#n"}],"k":"vless://u@h:1#n"})",
       R"({"manual_servers":[{"***":"vless://***@h:1#n"}],"k":"vless://u@h:1#n"})"},
      {"servers' names in an object, a name's value and names elsewhere as read",
       R"({"servers":{"a":{"vmess://eyJpZCI6IjEifQ":{"vmess://eyJpZCI6IjEifQ":1}}},)"
       R"("b":{"c":{"vmess://eyJpZCI6IjEifQ":2}}})",
       R"({"servers":{"a":{"vmess://***":{"vmess://eyJpZCI6IjEifQ":1}}},)"
       R"("b":{"c":{"vmess://eyJpZCI6IjEifQ":2}}})"},
      {"escaped quotes before the subscription", R"({"a\"":"x\"y","sub":"https://a.example/t"})",
       R"({"a\"":"x\"y","sub":"https://a.example"})"},
      {"blanks around colons and commas, a byte order mark, numbers and literals",
       "\xEF\xBB\xBF{ \"sub\" : \"https://a.example/t\" ,\n \"n\" : [1,2.5e3 ,true,null]}",
       "\xEF\xBB\xBF{ \"sub\" : \"https://a.example\" ,\n \"n\" : [1,2.5e3 ,true,null]}"},
      {"what follows a NUL byte that ends the document shown by its length",
       R"({"sub":""})" + std::string(1, '\0') + R"(["vless://u@h:1#n"])",
       R"({"sub":""})" + std::string(1, '\0') + "[19 characters]"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(mask_settings_text(r.text), r.masked);
  }
}

}  // namespace
}  // namespace nimbra::config
