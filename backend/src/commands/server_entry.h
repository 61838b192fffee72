#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// How one element of the settings array "servers" reads as a server.
namespace nimbra::commands {

struct server_entry {
  std::string name;
  std::string domain;
  std::uint16_t port = 0;
};

// Returns the entry's server: its first (smallest) key is the name, and the domain and port come
// from that key's value. An entry that is not an object with at least one key gives none.
std::optional<server_entry> read_server_entry(const nlohmann::json& entry);

// Returns `text` read as an unsigned 16-bit decimal (an optional "+", then digits), or 0.
std::uint16_t port_from_text(std::string_view text);

}  // namespace nimbra::commands
