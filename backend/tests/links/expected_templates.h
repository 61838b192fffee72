/*
 * Holds the expected client configurations as JSON texts and assembles them into whole documents
 * for tests to compare against. The inbounds and the direct and block outbounds are shared by
 * every kind. The kind picks the proxy outbound, the log level, the DNS block and the routing. A
 * caller may pass its own proxy outbound text in place of the built-in one, e.g. to describe a
 * converted link.
 */
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

// The three built-in Xray client configurations as the tests expect them, written out apart from
// the program's own texts.
namespace nimbra::xray::expected_templates {

// Two loopback inbounds, SOCKS on 61000 and HTTP on 61001, both without authentication.
inline constexpr std::string_view inbounds = R"([
  {"tag": "socks", "port": 61000, "listen": "127.0.0.1", "protocol": "socks",
   "sniffing": {"enabled": true, "destOverride": ["http", "tls"], "routeOnly": false},
   "settings": {"auth": "noauth", "udp": true, "allowTransparent": false}},
  {"tag": "http", "port": 61001, "listen": "127.0.0.1", "protocol": "http",
   "sniffing": {"enabled": true, "destOverride": ["http", "tls"], "routeOnly": false},
   "settings": {"auth": "noauth", "udp": true, "allowTransparent": false}}
])";

inline constexpr std::string_view direct = R"(
  {"tag": "direct", "protocol": "freedom", "settings": {}})";
inline constexpr std::string_view block = R"(
  {"tag": "block", "protocol": "blackhole", "settings": {"response": {"type": "http"}}})";

// The basic proxy has an empty address and password and port 0. tls_proxy differs by port 443 and
// its serverName, alpn and fingerprint fields.
inline constexpr std::string_view basic_proxy = R"(
  {"tag": "proxy", "protocol": "trojan",
   "settings": {"servers": [{"address": "", "method": "chacha20", "ota": false, "password": "",
                             "port": 0, "level": 1, "flow": ""}]},
   "streamSettings": {"network": "tcp", "security": "tls",
                      "tlsSettings": {"allowInsecure": false, "show": false}},
   "mux": {"enabled": false, "concurrency": -1}})";

inline constexpr std::string_view tls_proxy = R"(
  {"tag": "proxy", "protocol": "trojan",
   "settings": {"servers": [{"address": "", "method": "chacha20", "ota": false, "password": "",
                             "port": 443, "level": 1, "flow": ""}]},
   "streamSettings": {"network": "tcp", "security": "tls",
                      "tlsSettings": {"allowInsecure": false, "serverName": "", "alpn": ["h2"],
                                      "fingerprint": "chrome", "show": false}},
   "mux": {"enabled": false, "concurrency": -1}})";

// The reality variant, with its field values written out whole; only kind::vless_reality reaches
// it.
inline constexpr std::string_view vless_proxy = R"(
  {"tag": "proxy", "protocol": "vless",
   "settings": {"vnext": [{"address": "server.nimbra.example", "port": 443,
                           "users": [{"id": "718206442_30957", "alterId": 0,
                                      "email": "user@nimbra.example", "security": "auto",
                                      "encryption": "none", "flow": "xtls-rprx-vision"}]}]},
   "streamSettings": {"network": "tcp", "security": "reality",
                      "realitySettings": {"serverName": "www.nimbra.example",
                                          "fingerprint": "firefox", "show": false,
                                          "publicKey": "Qm7TzK2vRxw9LpHc4NsJ8dYe1UaGfBo3XkVqEi6Wt5M",
                                          "shortId": "a1b2c3d4e5", "spiderX": "/"}},
   "mux": {"enabled": false, "concurrency": -1}})";

// The first rule sends the api inbound to the api outbound, and the second sends every port to the
// proxy.
inline constexpr std::string_view basic_routing = R"({
  "domainStrategy": "AsIs",
  "rules": [{"type": "field", "inboundTag": ["api"], "outboundTag": "api"},
            {"type": "field", "port": "0-65535", "outboundTag": "proxy"}]})";

// Used by the tls and reality kinds: the api rule, then two domains sent direct, then every port
// to the proxy, each rule marked enabled.
inline constexpr std::string_view direct_rules_routing = R"({
  "domainStrategy": "AsIs",
  "rules": [
    {"type": "field", "inboundTag": ["api"], "outboundTag": "api", "enabled": true},
    {"id": "4615271496072020829", "type": "field", "outboundTag": "direct",
     "domain": ["domain:direct-one.nimbra.example", "domain:direct-two.nimbra.example"],
     "enabled": true},
    {"id": "4666423788083021081", "type": "field", "port": "0-65535", "outboundTag": "proxy",
     "enabled": true}]})";

// Selects the proxy outbound and decides between basic routing with DNS and the direct-rules
// routing.
enum class kind { basic, vless_reality, tls };

// Returns the whole template of `k` with its proxy outbound replaced by `proxy` (a JSON text),
// or as built in when `proxy` is empty.
inline nlohmann::json document(kind k, std::string_view proxy = {}) {
  using nlohmann::json;
  json doc;
  doc["inbounds"] = json::parse(inbounds);
  // Any kind other than basic or tls falls through to vless_proxy.
  const std::string_view built_in = k == kind::basic ? basic_proxy
                                    : k == kind::tls ? tls_proxy
                                                     : vless_proxy;
  // JSON arrays compare in order, so the outbounds must stay proxy, then direct, then block.
  doc["outbounds"] = json::array(
      {json::parse(proxy.empty() ? built_in : proxy), json::parse(direct), json::parse(block)});
  // Only the basic kind logs at warning and gets a dns member; the other kinds log at none and
  // carry no dns member.
  doc["log"] = {{"access", ""}, {"error", ""}, {"loglevel", k == kind::basic ? "warning" : "none"}};
  if (k == kind::basic) {
    doc["dns"] = {{"servers", {"1.1.1.1", "8.8.8.8"}}};
    doc["routing"] = json::parse(basic_routing);
  } else {
    doc["routing"] = json::parse(direct_rules_routing);
  }
  return doc;
}

}  // namespace nimbra::xray::expected_templates
