/*
 * Turns one element of the settings "servers" array into a name, a domain and a port. The name is
 * the element's first key, and the domain and port are read from the compact JSON text of that
 * key's members.
 */
#include "commands/server_entry.h"

#include "config/settings_document.h"
#include "text/json_text.h"

namespace nimbra::commands {

std::uint16_t port_from_text(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return 0;
  }
  std::uint32_t port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return 0;
    }
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
    // Checked after each digit, so the 32-bit sum never grows past 65535*10+9; for example "65536"
    // gives 0 and "+443" gives 443.
    if (port > 65535) {
      return 0;
    }
  }
  return static_cast<std::uint16_t>(port);
}

std::optional<server_entry> read_server_entry(const nlohmann::json& entry) {
  if (!entry.is_object() || entry.empty()) {
    return std::nullopt;
  }
  const auto first = entry.begin();
  const nlohmann::json& value = first.value();
  // A JSON object iterates in key order, so begin() is the smallest key. A missing port member
  // reads through config::member as null, whose text "null" is not digits and gives port 0.
  return server_entry{first.key(),
                      text::without_quotes(text::compact_json(config::member(value, "domain"))),
                      port_from_text(text::compact_json(config::member(value, "port")))};
}

}  // namespace nimbra::commands
