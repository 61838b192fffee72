#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace nimbra::commands {

// One server as the page shows it.
struct Server {
  std::int32_t id = 0;  // position of its entry in the settings array "servers"
  std::string name;
  std::string domain;
  std::uint16_t port = 0;
  std::int16_t speed = 0;  // 0 untested, otherwise the connect time in ms, -1 unreachable
  bool is_running = false;
  std::string country_code;

  friend bool operator==(const Server&, const Server&) = default;
};

// Returns the record as the JSON object the page receives (its keys in sorted order).
nlohmann::json serialize_server(const Server& server);

}  // namespace nimbra::commands
