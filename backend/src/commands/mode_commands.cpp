/*
 * Sets and reads the "is_clash" and "is_tun" flags in the settings. Each enable or disable logs
 * its own line, changes the flag through edit_config and logs "Write config" when that succeeds.
 * Each query reads the settings afresh.
 */
#include "commands/mode_commands.h"

#include <string_view>

#include "config/settings_document.h"
#include "config/settings_store.h"
#include "text/log_line.h"

namespace nimbra::commands {
namespace {

constexpr std::string_view log_target = "nimbra::commands";

expected<void> write_flag(log::fixed_text first_line, std::string_view key, bool value) {
  log::info(log_target, "{}", first_line);
  auto edited = config::edit_config(
      [&](nlohmann::json& document) { return config::set_member(document, key, value); });
  if (!edited) {
    // On failure "Write config" is not logged, and the edit's error is passed on unchanged.
    return edited;
  }
  log::info(log_target, "Write config");
  return {};
}

// The whole settings document is read on each call; nothing is kept between calls.
expected<bool> read_flag(std::string_view key) {
  auto document = config::load_config();
  if (!document) {
    return unexpected(std::move(document).error());
  }
  return config::flag_set(*document, key);
}

}  // namespace

boost::asio::awaitable<expected<void>> enable_clash() {
  co_return write_flag("ENABLE CLASH", "is_clash", true);
}
boost::asio::awaitable<expected<void>> disable_clash() {
  co_return write_flag("DISABLE CLASH", "is_clash", false);
}
boost::asio::awaitable<expected<bool>> is_clash() {
  co_return read_flag("is_clash");
}
boost::asio::awaitable<expected<void>> enable_tun() {
  co_return write_flag("ENABLE TUN", "is_tun", true);
}
boost::asio::awaitable<expected<void>> disable_tun() {
  co_return write_flag("DISABLE TUN", "is_tun", false);
}
boost::asio::awaitable<expected<bool>> is_tun() {
  co_return read_flag("is_tun");
}

}  // namespace nimbra::commands
