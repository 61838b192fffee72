// This machine has no registry: the values live in registry.json in the program's state folder,
// as {"<hive>\<key path>": {"<value name>": {"type": "REG_SZ", "data": "<hex bytes>"}}}, and each
// WinINet notification is one line of wininet.log beside it.

#include "platform/registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/app_identity.h"
#include "platform/file_replace.h"
#include "platform/linux/private_file.h"
#include "platform/private_folder.h"
#include "platform/read_file.h"

namespace nimbra::platform::registry {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string system_text(int error) {
  return std::system_category().message(error);
}

expected<fs::path> state_folder() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg != nullptr && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / app_identifier;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    return unexpected("neither XDG_STATE_HOME nor HOME is set");
  }
  return fs::path(home) / ".local" / "state" / app_identifier;
}

// Keeps this process's read-change-replace steps of the file from overlapping.
std::mutex& file_lock() {
  static std::mutex lock;
  return lock;
}

std::string hive_name(hive root) {
  switch (root) {
    case hive::current_user:
      break;
  }
  return "HKEY_CURRENT_USER";
}

std::string_view type_name(value_type type) {
  return type == value_type::dword ? "REG_DWORD" : "REG_SZ";
}

std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * bytes.size());
  for (const auto b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 0x0F];
  }
  return out;
}

// Returns the whole registry; a missing file is an empty one.
expected<json> read_registry(const fs::path& file) {
  if (!fs::exists(file)) {
    return json::object();
  }
  auto text = read_whole_file(file);
  if (!text) {
    return unexpected(system_text(text.error()));
  }
  json parsed = json::parse(*text, nullptr, false);
  if (!parsed.is_object()) {
    return unexpected(file.string() + " does not hold a registry");
  }
  return parsed;
}

// Writes a whole new file beside the old one and renames it over it, so that a reader never sees
// a file in part.
expected<void> replace_registry(const fs::path& file, const json& registry) {
  if (auto replaced = replace_file(file, registry.dump(2) + "\n"); !replaced) {
    return unexpected(std::move(replaced).error().description);
  }
  return {};
}

}  // namespace

struct key::impl {
  fs::path file;
  std::string name;
};

key::key(std::unique_ptr<impl> state) : impl_(std::move(state)) {}
key::key(key&&) noexcept = default;
key& key::operator=(key&&) noexcept = default;
key::~key() = default;

void key::close() {
  impl_.reset();
}

expected<key> open_key(hive root, std::string_view sub_key, std::uint32_t access) {
  if ((access & key_set_value) == 0) {
    return unexpected("this registry stand-in only opens keys for setting values");
  }
  auto folder = state_folder();
  if (!folder) {
    return unexpected(std::move(folder).error());
  }
  if (const auto made = make_private_folders(*folder)) {
    return unexpected(made.message());
  }
  const fs::path file = *folder / "registry.json";
  std::lock_guard lock(file_lock());
  if (auto readable = read_registry(file); !readable) {
    return unexpected(std::move(readable).error());
  }
  if (::access(folder->c_str(), W_OK) != 0 ||
      (fs::exists(file) && ::access(file.c_str(), W_OK) != 0)) {
    return unexpected(system_text(errno));
  }
  return key(
      std::make_unique<key::impl>(key::impl{file, hive_name(root) + "\\" + std::string(sub_key)}));
}

expected<void> key::set_value(std::string_view name, value_type type,
                              std::span<const std::uint8_t> data) {
  if (!impl_) {
    return unexpected(system_text(EBADF));
  }
  std::lock_guard lock(file_lock());
  auto registry = read_registry(impl_->file);
  if (!registry) {
    return unexpected(std::move(registry).error());
  }
  json& values = (*registry)[impl_->name];
  if (!values.is_object()) {
    values = json::object();
  }
  values[std::string(name)] = {{"type", type_name(type)}, {"data", hex(data)}};
  return replace_registry(impl_->file, *registry);
}

}  // namespace nimbra::platform::registry

namespace nimbra::platform::wininet {

bool internet_set_option(std::uint32_t option) {
  auto folder = registry::state_folder();
  if (!folder) {
    return false;
  }
  make_private_folders(*folder);
  const auto file = *folder / "wininet.log";
  const int fd = open_private_file(file, O_WRONLY | O_CREAT | O_APPEND);
  if (fd < 0) {
    return false;
  }
  // One line of a few bytes, appended at once.
  const std::string line = std::to_string(option) + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return written;
}

}  // namespace nimbra::platform::wininet
