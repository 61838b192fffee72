/*
 * Builds the page's JSON object for one server, copying each of its seven fields under a key of
 * the same name.
 */
#include "commands/server.h"

namespace nimbra::commands {

nlohmann::json serialize_server(const Server& server) {
  return {
      {"id", server.id},
      {"name", server.name},
      {"domain", server.domain},
      {"port", server.port},
      {"speed", server.speed},
      {"is_running", server.is_running},
      {"country_code", server.country_code},
  };
}

}  // namespace nimbra::commands
