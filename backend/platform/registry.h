#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expected.h"

// The Windows registry as the system proxy needs it: open a key for setting values, set typed
// values as raw bytes, close the key (RegOpenKeyExW, RegSetValueExW, RegCloseKey). The names
// differ from the Windows ones, which are macros there.
namespace nimbra::platform::registry {

// HKEY_CURRENT_USER.
enum class hive { current_user };

// KEY_SET_VALUE, the access right a key is opened with.
inline constexpr std::uint32_t key_set_value = 0x0002;

// REG_SZ and REG_DWORD.
enum class value_type : std::uint32_t { sz = 1, dword = 4 };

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

// INTERNET_OPTION_REFRESH and INTERNET_OPTION_SETTINGS_CHANGED.
inline constexpr std::uint32_t option_refresh = 37;
inline constexpr std::uint32_t option_settings_changed = 39;

// Sends the option; returns whether the call succeeded.
bool internet_set_option(std::uint32_t option);

}  // namespace nimbra::platform::wininet
