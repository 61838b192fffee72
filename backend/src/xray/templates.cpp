#include "xray/templates.h"

#include <string>
#include <string_view>

namespace nimbra::xray {
namespace {

// This text is used for every link whose type is not grpc and whose protocol is not vless.
// fill_other writes the address, port and password of servers/0 and adds the TLS serverName, which
// this text lacks. It switches the network to ws only for links of type ws. Only this text carries
// a dns block, and its log level is warning where the other two have none. Its last routing rule
// sends every port, 0 to 65535, to proxy.
constexpr std::string_view basic_text = R"json({
  "log": {"access": "", "error": "", "loglevel": "warning"},
  "inbounds": [
    {"tag": "socks", "port": 61000, "listen": "127.0.0.1", "protocol": "socks",
     "sniffing": {"enabled": true, "destOverride": ["http", "tls"], "routeOnly": false},
     "settings": {"auth": "noauth", "udp": true, "allowTransparent": false}},
    {"tag": "http", "port": 61001, "listen": "127.0.0.1", "protocol": "http",
     "sniffing": {"enabled": true, "destOverride": ["http", "tls"], "routeOnly": false},
     "settings": {"auth": "noauth", "udp": true, "allowTransparent": false}}
  ],
  "outbounds": [
    {"tag": "proxy", "protocol": "trojan",
     "settings": {"servers": [{"address": "", "method": "chacha20", "ota": false, "password": "",
                               "port": 0, "level": 1, "flow": ""}]},
     "streamSettings": {"network": "tcp", "security": "tls",
                        "tlsSettings": {"allowInsecure": false, "show": false}},
     "mux": {"enabled": false, "concurrency": -1}},
    {"tag": "direct", "protocol": "freedom", "settings": {}},
    {"tag": "block", "protocol": "blackhole", "settings": {"response": {"type": "http"}}}
  ],
  "dns": {"servers": ["1.1.1.1", "8.8.8.8"]},
  "routing": {
    "domainStrategy": "AsIs",
    "rules": [
      {"type": "field", "inboundTag": ["api"], "outboundTag": "api"},
      {"type": "field", "port": "0-65535", "outboundTag": "proxy"}
    ]
  }
})json";

// This text is used for every vless link whose type is not grpc. fill_vless overwrites the
// address, port and user id of vnext 0, the stream security, and the reality fingerprint,
// publicKey, serverName, shortId and spiderX. The user's alterId, email, security, encryption and
// flow stay as written here. An empty "sid=" on a subscription line still replaces the shortId
// here with an empty string. The routing sends the two listed domains to direct ahead of the
// catch-all port rule to proxy.
constexpr std::string_view vless_reality_text = R"json({
  "log": {"access": "", "error": "", "loglevel": "none"},
  "inbounds": [
    {"tag": "socks", "port": 61000, "listen": "127.0.0.1", "protocol": "socks",
     "sniffing": {"enabled": true, "destOverride": ["http", "tls"], "routeOnly": false},
     "settings": {"auth": "noauth", "udp": true, "allowTransparent": false}},
    {"tag": "http", "port": 61001, "listen": "127.0.0.1", "protocol": "http",
     "sniffing": {"enabled": true, "destOverride": ["http", "tls"], "routeOnly": false},
     "settings": {"auth": "noauth", "udp": true, "allowTransparent": false}}
  ],
  "outbounds": [
    {"tag": "proxy", "protocol": "vless",
     "settings": {"vnext": [{"address": "server.nimbra.example", "port": 443,
                             "users": [{"id": "718206442_30957", "alterId": 0,
                                        "email": "user@nimbra.example", "security": "auto",
                                        "encryption": "none", "flow": "xtls-rprx-vision"}]}]},
     "streamSettings": {"network": "tcp", "security": "reality",
                        "realitySettings": {
                          "serverName": "www.nimbra.example", "fingerprint": "firefox",
                          "show": false, "publicKey": "Qm7TzK2vRxw9LpHc4NsJ8dYe1UaGfBo3XkVqEi6Wt5M",
                          "shortId": "a1b2c3d4e5", "spiderX": "/"}},
     "mux": {"enabled": false, "concurrency": -1}},
    {"tag": "direct", "protocol": "freedom", "settings": {}},
    {"tag": "block", "protocol": "blackhole", "settings": {"response": {"type": "http"}}}
  ],
  "routing": {
    "domainStrategy": "AsIs",
    "rules": [
      {"type": "field", "inboundTag": ["api"], "outboundTag": "api", "enabled": true},
      {"id": "4615271496072020829", "type": "field", "outboundTag": "direct",
       "domain": ["domain:direct-one.nimbra.example", "domain:direct-two.nimbra.example"],
       "enabled": true},
      {"id": "4666423788083021081", "type": "field", "port": "0-65535", "outboundTag": "proxy",
       "enabled": true}
    ]
  }
})json";

// This text is used for every link of type grpc. A vless link fails on it at once for want of
// vnext. For any other protocol, fill_other fills servers/0, overwrites the port 443 and the empty
// serverName, and switches the network to grpc with grpcSettings of its own.
constexpr std::string_view tls_text = R"json({
  "log": {"access": "", "error": "", "loglevel": "none"},
  "inbounds": [
    {"tag": "socks", "port": 61000, "listen": "127.0.0.1", "protocol": "socks",
     "sniffing": {"enabled": true, "destOverride": ["http", "tls"], "routeOnly": false},
     "settings": {"auth": "noauth", "udp": true, "allowTransparent": false}},
    {"tag": "http", "port": 61001, "listen": "127.0.0.1", "protocol": "http",
     "sniffing": {"enabled": true, "destOverride": ["http", "tls"], "routeOnly": false},
     "settings": {"auth": "noauth", "udp": true, "allowTransparent": false}}
  ],
  "outbounds": [
    {"tag": "proxy", "protocol": "trojan",
     "settings": {"servers": [{"address": "", "method": "chacha20", "ota": false, "password": "",
                               "port": 443, "level": 1, "flow": ""}]},
     "streamSettings": {"network": "tcp", "security": "tls",
                        "tlsSettings": {"allowInsecure": false, "serverName": "", "alpn": ["h2"],
                                        "fingerprint": "chrome", "show": false}},
     "mux": {"enabled": false, "concurrency": -1}},
    {"tag": "direct", "protocol": "freedom", "settings": {}},
    {"tag": "block", "protocol": "blackhole", "settings": {"response": {"type": "http"}}}
  ],
  "routing": {
    "domainStrategy": "AsIs",
    "rules": [
      {"type": "field", "inboundTag": ["api"], "outboundTag": "api", "enabled": true},
      {"id": "4615271496072020829", "type": "field", "outboundTag": "direct",
       "domain": ["domain:direct-one.nimbra.example", "domain:direct-two.nimbra.example"],
       "enabled": true},
      {"id": "4666423788083021081", "type": "field", "port": "0-65535", "outboundTag": "proxy",
       "enabled": true}
    ]
  }
})json";

expected<nlohmann::json> read_template(std::string_view text, std::string_view file_name) {
  // Parsing with exceptions off yields a discarded value instead of throwing. That value is
  // reported under the given file name, which the two trojan texts share.
  auto document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    return unexpected("ERROR: Could not parse " + std::string(file_name));
  }
  return document;
}

}  // namespace

expected<nlohmann::json> xray_template_basic() {
  return read_template(basic_text, "template.json");
}

expected<nlohmann::json> xray_template_vless_reality() {
  return read_template(vless_reality_text, "VLESS_REALITY_TEMPLATE.json");
}

expected<nlohmann::json> xray_template_tls() {
  return read_template(tls_text, "template.json");
}

}  // namespace nimbra::xray
