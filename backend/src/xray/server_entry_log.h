#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace nimbra::xray {

// Returns the log line of a server entry ({name: {"domain": host, "port": port}}): saved as the
// settings file saves it, with every name masked as a server's name.
std::string server_entry_log_line(const nlohmann::json& entry);

}  // namespace nimbra::xray
