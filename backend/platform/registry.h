#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expected.h"

// The Windows registry as the system proxy needs it: open a key for setting values, set typed
// values as raw bytes, close the key (RegOpenKeyExW, RegSetValueExW, RegCloseKey).
namespace nimbra::platform::registry {

enum class hive { HKEY_CURRENT_USER };

// Access rights a key is opened with.
inline constexpr std::uint32_t KEY_SET_VALUE = 0x0002;

enum class value_type : std::uint32_t { REG_SZ = 1, REG_DWORD = 4 };

// An open key. Closing is explicit and also happens when the object goes.
class key {
 public:
  struct impl;
  explicit key(std::unique_ptr<impl> state);
  key(key&&) noexcept;
  key& operator=(key&&) noexcept;
  ~key();

  // Sets the value `name` to `data`, the value's exact bytes. Fails with the system's description.
  expected<void> set_value(std::string_view name, value_type type,
                           std::span<const std::uint8_t> data);

  void close();

 private:
  std::unique_ptr<impl> impl_;
};

// Opens `sub_key` under `root` with the given access rights. Fails with the system's description.
expected<key> open_key(hive root, std::string_view sub_key, std::uint32_t access);

// Returns the bytes of a REG_DWORD: four bytes, little-endian.
std::vector<std::uint8_t> dword_data(std::uint32_t value);

// Returns the bytes of a REG_SZ: the UTF-8 `text` as UTF-16LE with its terminating zero character
// (invalid UTF-8 becomes U+FFFD).
std::vector<std::uint8_t> sz_data(std::string_view text);

}  // namespace nimbra::platform::registry

// Telling WinINet that the proxy settings have changed (InternetSetOptionA without a handle or a
// buffer).
namespace nimbra::platform::wininet {

inline constexpr std::uint32_t INTERNET_OPTION_REFRESH = 37;
inline constexpr std::uint32_t INTERNET_OPTION_SETTINGS_CHANGED = 39;

// Sends the option; returns whether the call succeeded.
bool internet_set_option(std::uint32_t option);

}  // namespace nimbra::platform::wininet
