/*
 * Drives share_link_to_outbound over a table of links and compares each result in full: the
 * written document against an expected template with the row's outbound in place, the file name,
 * the host and the server entry JSON. Helpers build the expected outbound text for the
 * trojan-shaped branch, the VLESS/REALITY branch and the gRPC stream, so a row states only the
 * values the link should carry. Rows run under both LinkRules. They differ in where a value last
 * before the # ends, in whether a missing query key fails, and in whether the scheme becomes the
 * protocol. Two further tests check that one link always converts the same way and that two links
 * with one host get one file name.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/settings_document.h"
#include "expected_templates.h"
#include "xray/share_link.h"

namespace nimbra::xray {
namespace {

using expected_templates::kind;
using nlohmann::json;

constexpr auto single = LinkRules::Single;
constexpr auto line = LinkRules::SubscriptionLine;
// Failure texts are compared as prefixes of the error. This one covers links missing the #, the @,
// a : after the @ or a :// before it, an empty line, an unusable host, gRPC without serviceName, a
// vless gRPC link and, under single rules only, a missing query key.
constexpr const char* malformed = "ERROR: Malformed share link";
// A port is read as a signed 32-bit integer after trimming blanks and line feeds, so +443 gives
// 443 and -1 stays -1. Empty text, signs alone, 2147483648, a trailing slash, or the rest of an
// IPv6 literal cut at its first colon fail with this text.
constexpr const char* not_a_port = "ERROR: Could not parse string to i32(integer)";

// One table case. When failure is set, the conversion must fail and the other expected fields go
// unread; otherwise all four expected strings are compared with the result.
struct row {
  const char* name;
  std::string link;
  LinkRules rules;
  // Chooses which expected template the row's document is compared with.
  kind k = kind::basic;
  std::string proxy;  // the whole outbounds[0] of the written document
  // The trimmed host plus .json in every row here that converts.
  std::string file_name;
  // The host as cut from the link, with any blanks around it kept.
  std::string host;
  // The dumped {name: {domain, port}} object, with the name already percent-decoded.
  std::string entry;
  const char* failure = nullptr;  // the start of the failure text, for a link that fails
};

// Builds a failing row. Its empty expected strings are never compared, because the test moves on
// right after checking the failure.
row fails(const char* name, std::string link, LinkRules rules, const char* failure) {
  return {name, std::move(link), rules, kind::basic, "", "", "", "", failure};
}

// The trojan outbound of the basic template as the other branch fills it.
std::string trojan(const std::string& address, int port, const std::string& password,
                   const std::string& stream, const std::string& protocol = "trojan") {
  // Only the protocol, address, port, password and stream vary. Method, ota, level and flow are
  // written as the same constants whichever scheme the link had, ss and VLESS included.
  return R"({"tag":"proxy","protocol":")" + protocol + R"(","settings":{"servers":[{"address":")" +
         address + R"(","method":"chacha20","ota":false,"password":")" + password + R"(","port":)" +
         std::to_string(port) + R"(,"level":1,"flow":""}]},"streamSettings":)" + stream +
         R"(,"mux":{"enabled":false,"concurrency":-1}})";
}

// extra goes after tlsSettings and before the closing brace, so callers start it with a comma, as
// the ws text does.
std::string basic_stream(const std::string& network, const std::string& server_name,
                         const std::string& extra = "") {
  return R"({"network":")" + network +
         R"(","security":"tls","tlsSettings":{"allowInsecure":false,"show":false,"serverName":")" +
         server_name + R"("})" + extra + "}";
}

// The network is fixed at tcp, and realitySettings are written whatever the security is, which
// matches rows whose security is tls or none.
std::string vless(const std::string& address, int port, const std::string& id,
                  const std::string& security, const std::string& reality) {
  return R"({"tag":"proxy","protocol":"vless","settings":{"vnext":[{"address":")" + address +
         R"(","port":)" + std::to_string(port) + R"(,"users":[{"id":")" + id +
         R"(","alterId":0,"email":"user@nimbra.example","security":"auto","encryption":"none",)"
         R"("flow":"xtls-rprx-vision"}]}]},"streamSettings":{"network":"tcp","security":")" +
         security + R"(","realitySettings":)" + reality +
         R"(},"mux":{"enabled":false,"concurrency":-1}})";
}

// Arguments follow the realitySettings order: serverName, fingerprint, publicKey, shortId,
// spiderX; show is always false.
std::string reality(const std::string& sni, const std::string& fp, const std::string& pbk,
                    const std::string& sid, const std::string& spx) {
  return R"({"serverName":")" + sni + R"(","fingerprint":")" + fp +
         R"(","show":false,"publicKey":")" + pbk + R"(","shortId":")" + sid + R"(","spiderX":")" +
         spx + R"("})";
}

// alpn, fingerprint and the grpcSettings timeouts are constants; only the server name and the
// service name vary.
std::string grpc_stream(const std::string& server_name, const std::string& service) {
  return R"({"network":"grpc","security":"tls","tlsSettings":{"allowInsecure":false,)"
         R"("serverName":")" +
         server_name +
         R"(","alpn":["h2"],"fingerprint":"chrome","show":false},"grpcSettings":{"serviceName":")" +
         service +
         R"(","multiMode":false,"idle_timeout":60,"health_check_timeout":20,)"
         R"("permit_without_stream":false,"initial_windows_size":0}})";
}

// Dumped through nlohmann, so key order and escaping match the result's own entry.dump() in the
// test.
std::string entry(const std::string& name, const std::string& domain, int port) {
  return json::object({{name, {{"domain", domain}, {"port", port}}}}).dump();
}

// A plain trojan link to h.example:443 with the given name.
row named(const char* name, const std::string& link_name, const std::string& decoded) {
  // decoded is the expected entry key. %FF becomes U+FFFD and lower-case hex digits work, while a
  // lone %, a % without two hex digits and a + stay as they are; a second # ends the name.
  return {name,
          "trojan://p@h.example:443#" + link_name,
          line,
          kind::basic,
          trojan("h.example", 443, "p", basic_stream("tcp", "h.example"), "trojan"),
          "h.example.json",
          "h.example",
          entry(decoded, "h.example", 443)};
}

// Rows are grouped by the branch they reach. Trojan-shaped links fill the basic template,
// lower-case vless links fill the REALITY one whatever their security or type, and gRPC links fill
// the TLS one; ports, hosts and names follow.
std::vector<row> rows() {
  // Opens wsSettings up to its path value; rows append the expected path and the closing brace.
  const std::string ws = R"(,"wsSettings":{"headers":{},"path":)";
  // Worked cases: under single rules sid=ab12#Name keeps the rest as the shortId, while line rules
  // stop at # and give ab12. A link with no query gives empty strings and spiderX / under line
  // rules, but fails as malformed under single rules. The blanks in ' h.example ' are trimmed for
  // the address and file name but kept in the serverName, host and domain. Line rules write the
  // scheme, even upper-case VLESS, as the protocol; single rules keep trojan.
  return {
      {"trojan ws link, single rules",
       "trojan://p4ss@host.example:443?security=tls&type=ws&path=%2Fws#Fast%20One", single,
       kind::basic,
       trojan("host.example", 443, "p4ss", basic_stream("ws", "host.example", ws + R"("/ws"})")),
       "host.example.json", "host.example", entry("Fast One", "host.example", 443)},
      {"a type right after the ? is not found",
       "trojan://p4ss@host.example:443?type=ws&path=%2Fws#n", single, kind::basic,
       trojan("host.example", 443, "p4ss", basic_stream("tcp", "host.example")),
       "host.example.json", "host.example", entry("n", "host.example", 443)},
      {"single rules: a type last before # takes in the name",
       "trojan://p@h.example:443?security=tls&type=ws#n", single, kind::basic,
       trojan("h.example", 443, "p", basic_stream("tcp", "h.example")), "h.example.json",
       "h.example", entry("n", "h.example", 443)},
      {"line rules: a type last before # ends there; no path gives a blank",
       "trojan://p@h.example:443?security=tls&type=ws#n", line, kind::basic,
       trojan("h.example", 443, "p", basic_stream("ws", "h.example", ws + R"(" "})")),
       "h.example.json", "h.example", entry("n", "h.example", 443)},
      {"a path right before # is empty: ws without wsSettings",
       "trojan://p@h.example:443?security=tls&type=ws&path=#n", single, kind::basic,
       trojan("h.example", 443, "p", basic_stream("ws", "h.example")), "h.example.json",
       "h.example", entry("n", "h.example", 443)},
      {"a path runs through later parameters",
       "trojan://p@h.example:443?security=tls&type=ws&path=/a&host=b#n", single, kind::basic,
       trojan("h.example", 443, "p", basic_stream("ws", "h.example", ws + R"("/a&host=b"})")),
       "h.example.json", "h.example", entry("n", "h.example", 443)},
      {"the other branch reads no security or sni",
       "trojan://p@h.example:443?security=none&sni=other.example#n", line, kind::basic,
       trojan("h.example", 443, "p", basic_stream("tcp", "h.example")), "h.example.json",
       "h.example", entry("n", "h.example", 443)},
      {"line rules write the protocol: ss", "ss://c2VjcmV0@s.example:8388#n", line, kind::basic,
       trojan("s.example", 8388, "c2VjcmV0", basic_stream("tcp", "s.example"), "ss"),
       "s.example.json", "s.example", entry("n", "s.example", 8388)},
      {"upper-case VLESS is another protocol", "VLESS://u-1@v.example:443?security=reality#n", line,
       kind::basic, trojan("v.example", 443, "u-1", basic_stream("tcp", "v.example"), "VLESS"),
       "v.example.json", "v.example", entry("n", "v.example", 443)},
      {"single rules keep the template's protocol", "VLESS://u-1@v.example:443#n", single,
       kind::basic, trojan("v.example", 443, "u-1", basic_stream("tcp", "v.example")),
       "v.example.json", "v.example", entry("n", "v.example", 443)},

      {"REALITY subscription line",
       "vless://9f1c-uuid@r.example:443?encryption=none&flow=xtls-rprx-vision&security=reality"
       "&sni=www.sni.example&fp=chrome&pbk=PBK43&sid=6ba85179e30d4fc2&spx=%2F&type=tcp"
       "&headerType=none#Reality%20One",
       line, kind::vless_reality,
       vless("r.example", 443, "9f1c-uuid", "reality",
             reality("www.sni.example", "chrome", "PBK43", "6ba85179e30d4fc2", "/")),
       "r.example.json", "r.example", entry("Reality One", "r.example", 443)},
      {"single rules: a sid last before # takes in the name",
       "vless://"
       "u-1@v.example:8443?security=reality&fp=chrome&pbk=PBK&sni=sni.example&sid=ab12#Name",
       single, kind::vless_reality,
       vless("v.example", 8443, "u-1", "reality",
             reality("sni.example", "chrome", "PBK", "ab12#Name", "/")),
       "v.example.json", "v.example", entry("Name", "v.example", 8443)},
      {"line rules: a sid last before # ends there",
       "vless://"
       "u-1@v.example:8443?security=reality&fp=chrome&pbk=PBK&sni=sni.example&sid=ab12#Name",
       line, kind::vless_reality,
       vless("v.example", 8443, "u-1", "reality",
             reality("sni.example", "chrome", "PBK", "ab12", "/")),
       "v.example.json", "v.example", entry("Name", "v.example", 8443)},
      {"spx %2Fpath gives /path",
       "vless://"
       "u-1@v.example:443?security=reality&fp=chrome&pbk=PBK&sni=s.example&sid=ab&spx=%2Fpath#n",
       line, kind::vless_reality,
       vless("v.example", 443, "u-1", "reality",
             reality("s.example", "chrome", "PBK", "ab", "/path")),
       "v.example.json", "v.example", entry("n", "v.example", 443)},
      {"line rules: missing query keys give empty values, spx /", "vless://u-1@v.example:443#n",
       line, kind::vless_reality, vless("v.example", 443, "u-1", "", reality("", "", "", "", "/")),
       "v.example.json", "v.example", entry("n", "v.example", 443)},
      fails("single rules: a missing query key is malformed", "vless://u-1@v.example:443#n", single,
            malformed),
      {"security tls still writes the six values; flow and encryption are not read",
       "vless://u-1@v.example:443?security=tls&fp=firefox&pbk=&sni=s.example&sid=&flow=none"
       "&encryption=aes#n",
       line, kind::vless_reality,
       vless("v.example", 443, "u-1", "tls", reality("s.example", "firefox", "", "", "/")),
       "v.example.json", "v.example", entry("n", "v.example", 443)},
      {"vless ws keeps tcp and gets no wsSettings",
       "vless://u-1@v.example:443?type=tcp&security=none&fp=f&pbk=k&sni=s&sid=d&type=ws&path=/x#n",
       line, kind::vless_reality,
       vless("v.example", 443, "u-1", "none", reality("s", "f", "k", "d", "/")), "v.example.json",
       "v.example", entry("n", "v.example", 443)},

      {"grpc, single rules: serviceName ends at the name",
       "trojan://p@g.example:443?security=tls&type=grpc&serviceName=svc#n", single, kind::tls,
       trojan("g.example", 443, "p", grpc_stream("g.example", "svc")), "g.example.json",
       "g.example", entry("n", "g.example", 443)},
      {"grpc, line rules: serviceName with nothing after it is grpc",
       "trojan://p@g.example:443?security=tls&type=grpc&serviceName=svc#n", line, kind::tls,
       trojan("g.example", 443, "p", grpc_stream("g.example", "grpc")), "g.example.json",
       "g.example", entry("n", "g.example", 443)},
      {"grpc: serviceName up to the next parameter",
       "trojan://p@g.example:2053?security=tls&type=grpc&serviceName=svc&mode=gun#n", line,
       kind::tls, trojan("g.example", 2053, "p", grpc_stream("g.example", "svc")), "g.example.json",
       "g.example", entry("n", "g.example", 2053)},
      fails("grpc without serviceName", "trojan://p@g.example:443?security=tls&type=grpc#n", line,
            malformed),
      fails("vless grpc has no vnext to fill",
            "vless://u@g.example:443?security=tls&type=grpc&serviceName=s#n", line, malformed),

      {"port with blanks and a line feed around it", "trojan://p@h.example: 443\n ?security=tls#n",
       single, kind::basic, trojan("h.example", 443, "p", basic_stream("tcp", "h.example")),
       "h.example.json", "h.example", entry("n", "h.example", 443)},
      {"port with a leading +", "trojan://p@h.example:+443#n", line, kind::basic,
       trojan("h.example", 443, "p", basic_stream("tcp", "h.example")), "h.example.json",
       "h.example", entry("n", "h.example", 443)},
      {"port -1 reads as -1", "trojan://p@h.example:-1#n", line, kind::basic,
       trojan("h.example", -1, "p", basic_stream("tcp", "h.example")), "h.example.json",
       "h.example", entry("n", "h.example", -1)},
      fails("port beyond 32 bits", "trojan://p@h.example:2147483648#n", line, not_a_port),
      fails("port followed by a slash", "trojan://p@h.example:443/?type=ws#n", line, not_a_port),
      fails("port of signs only", "trojan://p@h.example:+-1#n", line, not_a_port),
      fails("empty port", "trojan://p@h.example:#n", line, not_a_port),
      fails("IPv6 literal is cut at its first colon", "trojan://p@[2001:db8::1]:443#n", line,
            not_a_port),

      {"blanks around the host: file name trimmed, domain as cut", "trojan://p@ h.example :443#n",
       line, kind::basic, trojan("h.example", 443, "p", basic_stream("tcp", " h.example ")),
       "h.example.json", " h.example ", entry("n", " h.example ", 443)},
      {"a line feed and a tab around the user id", "trojan://\tp\n@h.example:443#n", single,
       kind::basic, trojan("h.example", 443, "p", basic_stream("tcp", "h.example")),
       "h.example.json", "h.example", entry("n", "h.example", 443)},
      fails("host climbing out with slashes", "trojan://p@../../x:443#n", line, malformed),
      fails("host with backslashes", "trojan://p@..\\..\\x:443#n", line, malformed),
      fails("host naming a Windows device", "trojan://p@ Nul.example :443#n", line, malformed),
      fails("host with a NUL character", std::string("trojan://p@a\0b:443#n", 20), line, malformed),

      named("name: a percent-encoded UTF-8 character", "%E4%BD%A0", "\xE4\xBD\xA0"),
      named("name: %FF becomes U+FFFD", "x%FFy", "x\xEF\xBF\xBDy"),
      named("name: lower-case hex digits", "%41%6a", "Aj"),
      named("name: a lone % stays", "100%", "100%"),
      named("name: % without two hex digits stays", "%4g%", "%4g%"),
      named("name: + stays", "a+b", "a+b"),
      named("name: ends at a second #", "first#second", "first"),
      named("name: a link ending in # has the empty name", "", ""),
      fails("no # at all", "trojan://p@h.example:443", line, malformed),
      fails("no @", "trojan://h.example:443#n", line, malformed),
      fails("no : after the @", "trojan://p@h.example#n", line, malformed),
      fails("no :// before the @", "p@h.example:443#n", line, malformed),
      fails("empty line", "", line, malformed),
  };
}

TEST(share_link, converts_every_row_into_its_whole_document) {
  for (const auto& r : rows()) {
    SCOPED_TRACE(r.name);
    const auto got = share_link_to_outbound(r.link, r.rules);
    if (r.failure != nullptr) {
      // The message after ASSERT_FALSE is built only when the assertion fails, that is when got
      // holds a value, so got->document is read only then. Likewise got.error() below is read only
      // when got is empty.
      ASSERT_FALSE(got) << config::saved_form(got->document);
      EXPECT_TRUE(got.error().starts_with(r.failure)) << got.error();
      continue;
    }
    ASSERT_TRUE(got) << got.error();
    // Whole saved forms are compared, so any extra or missing value anywhere in the document fails
    // the row.
    EXPECT_EQ(config::saved_form(got->document),
              config::saved_form(expected_templates::document(r.k, r.proxy)));
    EXPECT_EQ(got->file_name, r.file_name);
    EXPECT_EQ(got->host, r.host);
    // Without the saved form's replacement of ill-formed UTF-8: the name must be UTF-8 already.
    EXPECT_EQ(got->entry.dump(), r.entry);
  }
}

// Two conversions of one link must give equal saved documents and entries, so neither may hold
// anything that differs between calls.
TEST(share_link, is_the_same_for_the_same_link) {
  const std::string link = "vless://u@v.example:443?security=reality#n";
  const auto first = share_link_to_outbound(link, line);
  const auto second = share_link_to_outbound(link, line);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(config::saved_form(first->document), config::saved_form(second->document));
  EXPECT_EQ(config::saved_form(first->entry), config::saved_form(second->entry));
}

// Same host but different user, port and name: the file name still matches.
TEST(share_link, two_links_with_one_host_share_the_file_name) {
  const auto a = share_link_to_outbound("trojan://a@same.example:443#a", line);
  const auto b = share_link_to_outbound("trojan://b@same.example:8443#b", line);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->file_name, b->file_name);
}

}  // namespace
}  // namespace nimbra::xray
