/*
 * Converts one share link into a filled Xray configuration, its file name and its settings entry.
 * cut slices the fields by the first occurrences of separators. pick_template then chooses a
 * built-in configuration from the type and the protocol. fill_vless or fill_other writes the
 * fields into it through JSON pointers and returns the port. The cleaned host then names the file
 * and must stay a single file name that is not a device. A failure at any step drops the partly
 * filled document.
 */
#include "xray/share_link.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "text/percent_decode.h"
#include "xray/device_names.h"
#include "xray/templates.h"
#include "xray/text_pieces.h"

namespace nimbra::xray {
namespace {

using nlohmann::json;
using pointer = json::json_pointer;

unexpected<std::string> malformed(std::string_view why) {
  return unexpected("ERROR: Malformed share link: " + std::string(why));
}

// Reads an optional sign followed by one or more digits and nothing else, within 32 bits.
std::optional<std::int32_t> read_i32(std::string_view text) {
  // std::from_chars accepts a leading "-" but not a "+", so one "+" is dropped here and "+-" is
  // refused. "+443" gives 443, while "443x", "" and "99999999999" give nothing.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') {
      return std::nullopt;
    }
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Returns the value of query key `key` in `q`: from after its first occurrence up to the next
// "&", or nothing when `q` does not hold the key.
std::optional<std::string_view> query_value(std::string_view q, std::string_view key) {
  // The key is matched as plain text anywhere in q, not only right after "?" or "&". The value
  // also stops at a second occurrence of the key.
  const auto rest = piece1(q, key);
  if (!rest) {
    return std::nullopt;
  }
  return piece0(*rest, "&");
}

// The fields cut from one link, before any of them is checked further.
struct cut_link {
  std::string_view name;
  std::string_view q;
  std::string_view host;
  std::string_view protocol;
  std::string_view port_text;
  std::string_view user_id;
  std::string_view type;
  std::string path;
};

expected<cut_link> cut(std::string_view link, LinkRules rules) {
  cut_link c;
  const auto name = piece1(link, "#");
  if (!name) {
    return malformed("no \"#\" before the name");
  }
  c.name = *name;
  // Under Single rules q keeps the "#" and the name, so the later cuts also see them.
  c.q = rules == LinkRules::Single ? link : piece0(link, "#");
  const auto after_at = piece1(c.q, "@");
  if (!after_at) {
    return malformed("no \"@\" after the user id");
  }
  c.host = piece0(*after_at, ":");
  c.protocol = piece0(c.q, "://");
  const auto port_rest = piece1(*after_at, ":");
  if (!port_rest) {
    return malformed("no \":\" before the port");
  }
  // The port ends at the first "?" or "#", so "443?x" and "443#N" both give "443".
  c.port_text = piece0(piece0(*port_rest, "?"), "#");
  const auto user_id = piece1(piece0(c.q, "@"), "://");
  if (!user_id) {
    return malformed("no \"://\" before the user id");
  }
  c.user_id = *user_id;
  // The type is found only after "&type=", so a type written as the first query key after "?" is
  // not seen. With no type the field is a single blank, which matches neither "ws" nor "grpc".
  c.type = piece0(piece1(c.q, "&type=").value_or(" & "), "&");
  // With no "&path=" the path is a single blank. Each "%2F" is turned back into "/".
  c.path = replace_all(piece0(piece1(c.q, "&path=").value_or(" # "), "#"), "%2F", "/");
  return c;
}

expected<json> pick_template(const cut_link& c) {
  // The type is tested before the protocol, so every grpc link gets the TLS template, a vless one
  // included.
  if (c.type == "grpc") {
    return xray_template_tls();
  }
  if (c.protocol == "vless") {
    return xray_template_vless_reality();
  }
  return xray_template_basic();
}

expected<std::int32_t> read_port(const cut_link& c) {
  const auto port = read_i32(clean_field(c.port_text));
  if (!port) {
    return unexpected(std::string(port_parse_failure));
  }
  return *port;
}

expected<std::int32_t> fill_vless(json& document, const cut_link& c, LinkRules rules) {
  // The TLS template has no vnext, so a vless link of type grpc ends here.
  if (!document.contains(pointer("/outbounds/0/settings/vnext/0"))) {
    return malformed("a grpc link of protocol vless has no template");
  }
  document[pointer("/outbounds/0/settings/vnext/0/address")] = clean_field(c.host);
  const auto port = read_port(c);
  if (!port) {
    return port;
  }
  document[pointer("/outbounds/0/settings/vnext/0/port")] = *port;
  document[pointer("/outbounds/0/settings/vnext/0/users/0/id")] = clean_field(c.user_id);

  struct query_field {
    std::string_view key;
    const char* target;
  };
  constexpr std::array<query_field, 5> required = {{
      {"security=", "/outbounds/0/streamSettings/security"},
      {"fp=", "/outbounds/0/streamSettings/realitySettings/fingerprint"},
      {"pbk=", "/outbounds/0/streamSettings/realitySettings/publicKey"},
      {"sni=", "/outbounds/0/streamSettings/realitySettings/serverName"},
      {"sid=", "/outbounds/0/streamSettings/realitySettings/shortId"},
  }};
  std::array<std::string_view, 5> values;
  // All five values are read before any of them is written. Under Single rules a missing key
  // fails; on a subscription line it becomes an empty string.
  for (std::size_t i = 0; i < required.size(); ++i) {
    const auto value = query_value(c.q, required[i].key);
    if (!value && rules == LinkRules::Single) {
      return malformed("no \"" + std::string(required[i].key) + "\" in the query");
    }
    values[i] = value.value_or("");
  }
  // With no "spx=", spiderX becomes "/".
  const std::string spider_x = replace_all(query_value(c.q, "spx=").value_or("/"), "%2F", "/");
  for (std::size_t i = 0; i < required.size(); ++i) {
    document[pointer(required[i].target)] = std::string(values[i]);
  }
  document[pointer("/outbounds/0/streamSettings/realitySettings/spiderX")] = spider_x;
  return *port;
}

json grpc_settings(std::string_view service_name) {
  return {{"serviceName", std::string(service_name)},
          {"multiMode", false},
          {"idle_timeout", 60},
          {"health_check_timeout", 20},
          {"permit_without_stream", false},
          {"initial_windows_size", 0}};
}

expected<std::int32_t> fill_other(json& document, const cut_link& c, LinkRules rules) {
  document[pointer("/outbounds/0/settings/servers/0/address")] = clean_field(c.host);
  const auto port = read_port(c);
  if (!port) {
    return port;
  }
  document[pointer("/outbounds/0/settings/servers/0/port")] = *port;
  document[pointer("/outbounds/0/settings/servers/0/password")] = clean_field(c.user_id);
  // The TLS serverName takes the host exactly as cut, whereas the address takes the cleaned host.
  document[pointer("/outbounds/0/streamSettings/tlsSettings/serverName")] = std::string(c.host);
  if (c.type == "ws") {
    document[pointer("/outbounds/0/streamSettings/network")] = "ws";
    // Without "&path=" the path is the blank from cut, which is not empty, so wsSettings is
    // written with path " ".
    if (!c.path.empty()) {
      document[pointer("/outbounds/0/streamSettings/wsSettings")] = {{"headers", json::object()},
                                                                     {"path", c.path}};
    }
  }
  // Only a subscription line overwrites the template's protocol; a link added by hand keeps it.
  if (rules == LinkRules::SubscriptionLine) {
    document[pointer("/outbounds/0/protocol")] = std::string(c.protocol);
  }
  if (c.type == "grpc") {
    const auto rest = piece1(c.q, "serviceName=");
    if (!rest) {
      return malformed("no \"serviceName=\" in a grpc link");
    }
    std::string_view service_name = "grpc";
    // The service name ends at the next "&" if there is one, otherwise at the next "#".
    if (rest->find('&') != std::string_view::npos) {
      service_name = piece0(*rest, "&");
    } else if (rest->find('#') != std::string_view::npos) {
      service_name = piece0(*rest, "#");
    }
    document[pointer("/outbounds/0/streamSettings/network")] = "grpc";
    document[pointer("/outbounds/0/streamSettings/grpcSettings")] = grpc_settings(service_name);
  }
  return *port;
}

}  // namespace

expected<ConvertedLink> share_link_to_outbound(std::string_view link, LinkRules rules) {
  auto c = cut(link, rules);
  if (!c) {
    return unexpected(std::move(c).error());
  }
  auto document = pick_template(*c);
  if (!document) {
    return unexpected(std::move(document).error());
  }
  auto port =
      c->protocol == "vless" ? fill_vless(*document, *c, rules) : fill_other(*document, *c, rules);
  if (!port) {
    return unexpected(std::move(port).error());
  }
  const std::string clean_host = clean_field(c->host);
  std::string file_name = clean_host + ".json";
  // The file name is refused if the host holds a backslash, a slash or a NUL byte, or if it names
  // a device. For example, host "con" gives "con.json", which is refused.
  if (clean_host.find_first_of(std::string_view("\\/\0", 3)) != std::string::npos ||
      names_a_device(file_name)) {
    return malformed("the host does not name a file in the servers folder");
  }
  ConvertedLink converted;
  converted.document = std::move(*document);
  converted.file_name = std::move(file_name);
  converted.host = std::string(c->host);
  // The entry's key is the decoded name, and its domain is the host exactly as cut rather than the
  // cleaned one.
  converted.entry = json::object({{text::percent_decoded(c->name, text::decoded_bytes::lossy_utf8),
                                   {{"domain", converted.host}, {"port", *port}}}});
  return converted;
}

}  // namespace nimbra::xray
