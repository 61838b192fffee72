/*
 * Pins the masking and escaping helpers of the text layer by table: each row applies one helper to
 * an input and states the exact logged text. hide_credentials covers share links, server names,
 * subscription addresses, Base64 text, hand-added links, decoded lines and an address inside an
 * error text. A rule that recurs is that text a helper cannot read as a link or address is shown
 * only by its character count. The log_safe tests check that control characters and ill-formed
 * UTF-8 are escaped or replaced, and that log_safe cuts a value past log_value_limit with a count
 * of what it left out, while log_safe_in_full keeps such a value whole.
 */
#include <vector>

#include <gtest/gtest.h>

#include "text/log_masks.h"
#include "text/log_text.h"

namespace nimbra::text {
namespace {

// mask_share_link replaces what lies between :// and the last @ before the host with ***, so a raw
// @ or # in a password is hidden too. An @ in the name becomes that last @, so the host is hidden
// with the rest. Text it cannot read as a link, such as a bare payload, a JSON object or text with
// something other than a scheme before ://, is shown only by its character count.
TEST(log_masks, hide_credentials) {
  struct row {
    const char* name;
    // The helper's output, computed as the table is built. mask_subscription keeps only the scheme
    // and host of an http or https address in any letter case, dropping port, path, query and user
    // part and stopping at a blank or backslash. An IPv6 literal is kept only when it holds an
    // address. Anything else, share links included, becomes a count.
    std::string masked;
    // Counts are of code points, with 'character' singular for one: the Base64 row with an
    // accented letter and an emoji counts 4 though it takes more bytes. mask_link_lines treats
    // each line alone, so a line without a link becomes its own count and a trailing line feed
    // stays. mask_address_in puts the masked address in place of the full one inside the text.
    const char* expected;
  };
  // Query rules shown by the rows: credential keys are masked in any letter case and when
  // percent-encoded, while keys the conversion reads, such as pbk, sni, sid and publicKey, stay. A
  // plugin value whose options are percent-encoded is masked whole, but with raw ; the options are
  // masked one by one. A raw @ inside a credential's value, or a credential key inside the user
  // part, makes the mask run to that value's end or to the name. A second link after a blank or
  // carriage return is masked on its own.
  const std::vector<row> rows = {
      {"share link", mask_share_link("vless://9f1c-secret@h.example:443?x=1#n"),
       "vless://***@h.example:443?x=1#n"},
      {"link without @ keeps its name only", mask_share_link("vmess://eyJpZCI6InNlY3JldCJ9#n"),
       "vmess://***#n"},
      {"link without @ or name", mask_share_link("ss://c2VjcmV0"), "ss://***"},
      {"link typed without its scheme", mask_share_link("SECRETTOKEN12345@host.example:443#n"),
       "***@host.example:443#n"},
      {"an @ before the scheme", mask_share_link("id@h:1?x=vless://a@b:2#n"), "***@b:2#n"},
      {"a raw @ in the password",
       mask_share_link("trojan://pa@ss-5ecret@h.example:443?security=tls#n"),
       "trojan://***@h.example:443?security=tls#n"},
      {"raw @ and # in the password", mask_share_link("trojan://p@a#s5ecret@h:1#n"),
       "trojan://***@h:1#n"},
      {"an @ in the name takes the host with it", mask_share_link("vless://id@h:1#me@home"),
       "vless://***@home"},
      {"several @ without a scheme", mask_share_link("pa@ss-5ecret@h:1#n"), "***@h:1#n"},
      {"a vmess payload pasted without its scheme is shown by its length",
       mask_share_link("eyJpZCI6InVpZC01ZWNyZXQifQ"), "[26 characters]"},
      {"a decoded payload whose name is a handle",
       mask_share_link(R"({"ps":"@freevpn","add":"v.example","id":"uid-5ecret"})"),
       "[53 characters]"},
      {"what stands before a :// is no scheme",
       mask_share_link(R"({"ps":"n","id":"uid-5ecret","host":"https://x"})"), "[47 characters]"},
      {"a payload without its scheme with a link in its name",
       mask_share_link("eyJpZCI6InNlY3JldCJ9#see https://t.me/x"), "[39 characters]"},
      {"a credential in the query",
       mask_share_link("hysteria2://uid@hy.example:443?obfs=salamander&obfs-password=5ecret#H"),
       "hysteria2://***@hy.example:443?obfs=salamander&obfs-password=***#H"},
      {"every credential, whatever its case, and every key the conversion reads",
       mask_share_link("vless://u@h:1?type=grpc&path=%2Fp&serviceName=g&security=reality&fp=f&"
                       "pbk=k&sni=s&sid=d&spx=%2F&Auth=S&token=S&PSK=S&seed=S&pw=S&"
                       "authority=a.example&publicKey=K#N"),
       "vless://***@h:1?type=grpc&path=%2Fp&serviceName=g&security=reality&fp=f&pbk=k&sni=s&"
       "sid=d&spx=%2F&Auth=***&token=***&PSK=***&seed=***&pw=***&authority=a.example&"
       "publicKey=K#N"},
      {"a credential among a plugin's options",
       mask_share_link("ss://YWVz@h:1?plugin=shadow-tls%3Bpasswd%3D5ecret&udp=1#N"),
       "ss://***@h:1?plugin=***&udp=1#N"},
      {"options parted by ; and a percent-encoded key",
       mask_share_link("ss://YWVz@h:1?plugin=obfs-local;obfs-password=5ecret;p%61ss=5ecret#N"),
       "ss://***@h:1?plugin=obfs-local;obfs-password=***;p%61ss=***#N"},
      {"a raw @ in a credential's value hides all up to its end",
       mask_share_link("hysteria2://uid@h:1?obfs-password=5e@cret&sni=s#H"),
       "hysteria2://***&sni=s#H"},
      {"a credential key inside the user part hides all up to the name",
       mask_share_link("trojan://p@ss&key=1@host:443?sni=x#N"), "trojan://***#N"},
      {"a credential in a link without its scheme", mask_share_link("uid@h:1?auth=5ecret#n"),
       "***@h:1?auth=***#n"},
      {"a credential in the name", mask_share_link("vless://id@h:1?sni=s#a?token=b"),
       "vless://***@h:1?sni=s#a?token=***"},
      {"a second link after a carriage return",
       mask_share_link("vless://id@h:1#A\rvmess://eyJpZCI6InNlY3JldCJ9#V"),
       "vless://***@h:1#A\rvmess://***#V"},
      {"a second link after a blank", mask_share_link("vmess://eyJh#A vmess://eyJi"),
       "vmess://***#A vmess://***"},
      {"a second link after the port", mask_share_link("vless://id@h:1 vmess://eyJpZCI6IjEifQ"),
       "vless://***@h:1 vmess://***"},
      {"a second link after the query", mask_share_link("vless://id@h:1?sni=s ss://YWVzOnB3#S"),
       "vless://***@h:1?sni=s ss://***#S"},
      {"a second link after a name with an @",
       mask_share_link("vless://id@h:1#me@home vmess://eyJpZCI6IjEifQ#V"),
       "vless://***@home vmess://***#V"},
      {"a second link after a link without its scheme",
       mask_share_link("uid@h:1 vmess://eyJpZCI6IjEifQ"), "***@h:1 vmess://***"},
      {"a server's name holding a second link", mask_server_name("A vmess://eyJpZCI6IjEifQ"),
       "A vmess://***"},
      {"a server's name holding a credential", mask_server_name("a?token=5ecret"), "a?token=***"},
      {"a server's name stays as it is", mask_server_name("Tokyo 1 🇯🇵 a@b"), "Tokyo 1 🇯🇵 a@b"},
      {"address", mask_subscription("https://sub.example/t0ken/x?k=v"), "https://sub.example"},
      {"address without its port", mask_subscription("https://sub.example:8443?t=1"),
       "https://sub.example"},
      {"IPv6 address without its port", mask_subscription("https://[2001:db8::1]:8443/t"),
       "https://[2001:db8::1]"},
      {"address with credentials", mask_subscription("https://u:pw@sub.example:1/"),
       "https://sub.example"},
      {"a token after a backslash", mask_subscription("https://s.example\\T0KEN"),
       "https://s.example"},
      {"a token after a blank", mask_subscription("https://s.example T0KEN/x"),
       "https://s.example"},
      {"an IPv6 literal holding more than its address", mask_subscription("https://[T0KEN]/x"),
       "https://"},
      {"pasted text", mask_subscription("dmxlc3M6Ly91"), "[12 characters]"},
      {"web addresses in any case", mask_subscription("HTTPS://Sub.Example/t0ken"),
       "HTTPS://Sub.Example"},
      {"a plain web address", mask_subscription("http://sub.example/t0ken"), "http://sub.example"},
      {"a share link pasted as the subscription",
       mask_subscription("vmess://eyJpZCI6InVpZC01ZWNyZXQifQ"), "[34 characters]"},
      {"a share link with a user part pasted as the subscription",
       mask_subscription("ss://YWVzOnB3@h.example:1#S"), "[27 characters]"},
      {"Base64 content", mask_base64("YWJj"), "[4 characters]"},
      {"content counted in characters, not bytes", mask_base64("YW\u00e9\U0001F600"),
       "[4 characters]"},
      {"hand-added link", mask_manual_link("vless://id@h:1#n"), "vless://***@h:1#n"},
      {"hand-added text without a scheme", mask_manual_link("secret-text"), "***"},
      {"decoded lines", mask_link_lines("trojan://a@h:1#x\nvless://b@i:2#y\n"),
       "trojan://***@h:1#x\nvless://***@i:2#y\n"},
      {"decoded line without a link", mask_link_lines("plain"), "[5 characters]"},
      {"an empty decoded line stays empty", mask_link_lines("a://b@h#n\n"), "a://***@h#n\n"},
      {"decoded line without its scheme", mask_link_lines("a\nid@h:1#n"),
       "[1 character]\n***@h:1#n"},
      {"address inside an error text",
       mask_address_in("failed for https://s.example/tok: refused", "https://s.example/tok"),
       "failed for https://s.example: refused"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.masked, r.expected);
  }
}

// Both log_safe and log_safe_in_full must give the same text for every row here, since none of
// these values reaches the length limit.
TEST(log_safe, escapes_what_could_forge_a_line_or_reach_a_terminal) {
  struct row {
    const char* name;
    std::string value;
    const char* logged;
  };
  // Controls are written as \x and two hex digits, except \r and \n. Tab, non-ASCII characters and
  // backslashes pass as they are. In the last row a lone 0xff and a lead 0xc3 with nothing after
  // it each become one U+FFFD.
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
    EXPECT_EQ(log_safe_in_full(r.value), r.logged);
  }
}

// Concatenates piece the given number of times, for expected texts whose characters take several
// bytes or escape into several.
std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) {
    out.append(piece);
  }
  return out;
}

TEST(log_safe, cuts_a_long_value_and_counts_the_characters_left_out) {
  struct row {
    const char* name;
    std::string value;
    std::string logged;
  };
  // The number of input characters log_safe keeps before it appends the left-out count.
  const std::size_t limit = log_value_limit;
  // Worked: limit plus ten million NULs keeps limit escapes of four bytes each and reports
  // 10000000 left out, so the cut counts input characters, not output bytes. An é takes two bytes
  // and still counts as one, and each 0xff counts as the one U+FFFD it becomes.
  const std::vector<row> rows = {
      {"a value at the limit stays whole", std::string(limit, 'a'), std::string(limit, 'a')},
      {"one character more", std::string(limit + 1, 'a'),
       std::string(limit, 'a') + "... [1 character left out]"},
      {"NULs count as one character each, escaped or not", std::string(limit + 10'000'000, '\0'),
       repeated("\\x00", limit) + "... [10000000 characters left out]"},
      {"characters, not bytes", repeated("\u00e9", limit + 2),
       repeated("\u00e9", limit) + "... [2 characters left out]"},
      {"ill-formed bytes count as the U+FFFD they become", std::string(limit + 3, '\xff'),
       repeated("\uFFFD", limit) + "... [3 characters left out]"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(log_safe(r.value), r.logged);
  }
  // log_safe_in_full escapes the same way but keeps a value one past the limit whole.
  EXPECT_EQ(log_safe_in_full(std::string(limit + 1, 'a')), std::string(limit + 1, 'a'));
}

}  // namespace
}  // namespace nimbra::text
