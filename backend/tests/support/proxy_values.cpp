/*
 * Reads and writes the current user's proxy settings in one JSON shape on both platforms. On
 * Windows this goes straight through the registry. Elsewhere it goes through a registry.json file
 * in the state folder, whose single key is the full HKEY_CURRENT_USER path. Registry bytes travel
 * as lower-case hex, two digits per byte, and the type is reduced to REG_DWORD or REG_SZ.
 * set_proxy_values accepts the shape that proxy_values returns. On Windows the state_dir argument
 * is ignored and wininet_notices gives nothing.
 */
#include "support/proxy_values.h"

#include "support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace nimbra::testing {
namespace {

using nlohmann::json;

constexpr const char* settings_path =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

#ifdef _WIN32
std::string hex(const BYTE* bytes, DWORD size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (DWORD i = 0; i < size; ++i) {
    // High nibble first, so the byte 0x1F becomes "1f".
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0x0F];
  }
  return out;
}

std::vector<BYTE> bytes(const std::string& hex) {
  std::vector<BYTE> out;
  // Reads two digits at a time; a trailing odd digit is dropped, so "1f0" gives the single byte
  // 0x1F.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}
#endif

}  // namespace

#ifdef _WIN32

json proxy_values(const std::filesystem::path&) {
  json values = json::object();
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, std::filesystem::path(settings_path).c_str(), 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    // A missing key gives an empty object rather than an error.
    return values;
  }
  // The stored bytes as they are: RegGetValueW may add a terminator to a text value.
  for (const wchar_t* name : {L"ProxyEnable", L"ProxyServer", L"ProxyOverride"}) {
    DWORD type = 0;
    DWORD size = 0;
    // The first call passes no buffer and only learns the size; a value that is not there is
    // skipped, so the result holds only the names present.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
      continue;
    }
    std::vector<BYTE> data(size);
    RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
    // Any type other than REG_DWORD is recorded as REG_SZ.
    values[std::filesystem::path(name).string()] = {
        {"type", type == REG_DWORD ? "REG_DWORD" : "REG_SZ"}, {"data", hex(data.data(), size)}};
  }
  RegCloseKey(key);
  return values;
}

void set_proxy_values(const std::filesystem::path&, const json& values) {
  HKEY key = nullptr;
  // RegCreateKeyExW makes the key if it is missing; if it fails, ASSERT_EQ returns from this
  // function before anything is written.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, std::filesystem::path(settings_path).c_str(), 0,
                            nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const auto& [name, value] : values.items()) {
    const auto data = bytes(value.at("data").get<std::string>());
    const DWORD type = value.at("type") == "REG_DWORD" ? REG_DWORD : REG_SZ;
    EXPECT_EQ(RegSetValueExW(key, std::filesystem::path(name).c_str(), 0, type, data.data(),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }
  RegCloseKey(key);
}

std::optional<std::string> wininet_notices(const std::filesystem::path&) {
  return std::nullopt;
}

#else

json proxy_values(const std::filesystem::path& state_dir) {
  // .at throws if the file has no entry for the Internet Settings key.
  return json::parse(read_file(state_dir / "registry.json"))
      .at(std::string("HKEY_CURRENT_USER\\") + settings_path);
}

void set_proxy_values(const std::filesystem::path& state_dir, const json& values) {
  std::filesystem::create_directories(state_dir);
  // The whole file is rewritten with this one key, so anything else it held is dropped.
  write_file(state_dir / "registry.json",
             json{{std::string("HKEY_CURRENT_USER\\") + settings_path, values}}.dump());
}

std::optional<std::string> wininet_notices(const std::filesystem::path& state_dir) {
  // A missing log reads as an empty string, not as nothing.
  return read_file(state_dir / "wininet.log");
}

#endif

}  // namespace nimbra::testing
