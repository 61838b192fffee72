/*
 * Opens current-user registry keys and writes values through a key that owns its handle, and
 * passes option notices to WinINet. The static_asserts fix the portable constants to the Windows
 * values, so casts pass them through unchanged.
 */
#include "platform/registry.h"

#include <windows.h>

#include <wininet.h>

#include "platform/windows/wide_text.h"

namespace nimbra::platform::registry {
namespace {

static_assert(key_set_value == KEY_SET_VALUE);
static_assert(static_cast<DWORD>(value_type::sz) == REG_SZ);
static_assert(static_cast<DWORD>(value_type::dword) == REG_DWORD);

// current_user is the only hive, so every path maps to HKEY_CURRENT_USER.
HKEY root_key(hive root) {
  switch (root) {
    case hive::current_user:
      break;
  }
  return HKEY_CURRENT_USER;
}

}  // namespace

// Owns the open key, and its destructor closes the handle.
struct key::impl {
  explicit impl(HKEY opened) : handle(opened) {}
  ~impl() { RegCloseKey(handle); }
  impl(const impl&) = delete;
  impl& operator=(const impl&) = delete;
  HKEY handle;
};

key::key(std::unique_ptr<impl> state) : impl_(std::move(state)) {}
key::key(key&&) noexcept = default;
key& key::operator=(key&&) noexcept = default;
key::~key() = default;

// After close, and in a moved-from key, impl_ is null, so set_value returns the invalid-handle
// message instead of using a handle.
void key::close() {
  impl_.reset();
}

expected<key> open_key(hive root, std::string_view sub_key, std::uint32_t access) {
  HKEY opened = nullptr;
  const LSTATUS status = RegOpenKeyExW(root_key(root), to_wide(sub_key).c_str(), 0,
                                       static_cast<REGSAM>(access), &opened);
  if (status != ERROR_SUCCESS) {
    return unexpected(system_message(static_cast<DWORD>(status)));
  }
  return key(std::make_unique<key::impl>(opened));
}

expected<void> key::set_value(std::string_view name, value_type type,
                              std::span<const std::uint8_t> data) {
  if (!impl_) {
    return unexpected(system_message(ERROR_INVALID_HANDLE));
  }
  const LSTATUS status =
      RegSetValueExW(impl_->handle, to_wide(name).c_str(), 0, static_cast<DWORD>(type), data.data(),
                     static_cast<DWORD>(data.size()));
  if (status != ERROR_SUCCESS) {
    return unexpected(system_message(static_cast<DWORD>(status)));
  }
  return {};
}

}  // namespace nimbra::platform::registry

namespace nimbra::platform::wininet {

static_assert(option_refresh == INTERNET_OPTION_REFRESH);
static_assert(option_settings_changed == INTERNET_OPTION_SETTINGS_CHANGED);

// A null handle with no buffer sets the option globally rather than on one connection.
bool internet_set_option(std::uint32_t option) {
  return InternetSetOptionA(nullptr, option, nullptr, 0) != FALSE;
}

}  // namespace nimbra::platform::wininet
