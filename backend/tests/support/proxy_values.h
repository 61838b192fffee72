#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// The current user's Internet Settings as the tests read and prepare them: here in the registry
// stand-in's file in `state_dir`, on Windows in the registry itself. Values are given as
// {"<name>": {"type": "REG_DWORD" | "REG_SZ", "data": "<lower-case hex bytes>"}}.
namespace nimbra::testing {

// Returns ProxyEnable, ProxyServer and ProxyOverride, those that are there.
nlohmann::json proxy_values(const std::filesystem::path& state_dir);

// Writes `values` as another program would.
void set_proxy_values(const std::filesystem::path& state_dir, const nlohmann::json& values);

// Returns the WinINet notifications sent, one option number a line; nothing where they cannot be
// seen from outside (on Windows).
std::optional<std::string> wininet_notices(const std::filesystem::path& state_dir);

}  // namespace nimbra::testing
