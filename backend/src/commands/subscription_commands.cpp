/*
 * Carries out the subscription, hand-added link and selected-server commands against the settings
 * document and the xray process. Reads go through config::load_config, and every change goes
 * through config::edit_config, so each load, change and save runs with no other edit in between.
 * Subscription imports and server additions hold the XRAY_PROCESS lock while xray works.
 * update_sub first deletes the data folder's "servers" directory and empties the stored server
 * list, then stores the subscription again and reimports it. Log lines show the subscription and
 * links only through their masks.
 */
#include "commands/subscription_commands.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "config/app_data_dir.h"
#include "config/settings_document.h"
#include "config/settings_store.h"
#include "cores/core_process.h"
#include "platform/log.h"
#include "text/log_masks.h"
#include "text/log_text.h"
#include "xray/add_server.h"
#include "xray/add_sub.h"

namespace nimbra::commands {
namespace {

using nlohmann::json;

constexpr std::string_view log_target = "nimbra::commands";

// The shortest stored subscription that is taken for one (counted in bytes of its text form).
constexpr std::size_t shortest_sub = 6;

// Removes every double quote anywhere in the text, not only an enclosing pair; for example a"b"
// becomes ab.
std::string without_quotes(std::string text) {
  std::erase(text, '"');
  return text;
}

// Returns the member's compact JSON text with every double quote removed ("null" when absent).
std::string quote_stripped(const json& settings, std::string_view key) {
  return without_quotes(config::saved_form(config::member(settings, key)));
}

// A failing set returns before the log line, and edit_config then saves nothing.
expected<void> store_sub(const std::string& sub) {
  return config::edit_config([&](json& settings) -> expected<void> {
    if (auto set = config::set_member(settings, "sub", sub); !set) {
      return set;
    }
    log::info(log_target, "Updated sub");
    return {};
  });
}

// Empties "servers" and returns the quote-stripped "sub" of the same reading.
expected<std::string> clear_servers() {
  // Written only inside the change; when the load fails it stays empty and is never returned.
  std::string sub;
  auto cleared = config::edit_config([&](json& settings) {
    sub = quote_stripped(settings, "sub");
    return config::set_member(settings, "servers", json::array());
  });
  if (!cleared) {
    return unexpected(std::move(cleared).error());
  }
  return sub;
}

}  // namespace

// The subscription is imported before it is stored, so a failed import leaves the settings
// unchanged; both failures give unexpected(false).
boost::asio::awaitable<expected<bool, bool>> add_sub(std::string sub) {
  log::info(log_target, "Adding sub: " + text::log_safe(text::mask_subscription(sub)));
  // The lock is held until the coroutine returns, so it also covers the store that follows the
  // import.
  auto xray = co_await cores::XRAY_PROCESS.lock();
  if (auto imported = co_await xray::xray_add_sub(sub, *xray); !imported) {
    co_return unexpected(false);
  }
  // `sub` is moved only here, after the import has used it, and the stored form carries no double
  // quotes.
  if (!store_sub(without_quotes(std::move(sub)))) {
    co_return unexpected(false);
  }
  co_return true;
}

boost::asio::awaitable<expected<std::string, bool>> get_sub() {
  auto settings = config::load_config();
  if (!settings) {
    co_return unexpected(false);
  }
  const json sub = config::member(*settings, "sub");
  const std::string text = config::saved_form(sub);
  // The length is measured on the compact JSON text, quotes included: an empty string "" is 2
  // bytes and fails, and a missing member ("null", 4 bytes) fails too. A number such as 123456
  // passes this check and then fails at is_string.
  if (text.size() < shortest_sub) {
    log::error(log_target, "Tried to get an invalid sub: " + text::log_safe(text));
    co_return unexpected(false);
  }
  if (!sub.is_string()) {
    co_return unexpected(false);
  }
  co_return sub.get<std::string>();
}

boost::asio::awaitable<expected<bool, bool>> update_sub() {
  log::info(log_target, "Updating sub");
  {
    // Scoped to this block, so the data-folder lock is released before the settings edit and the
    // xray lock begin.
    auto data_dir = co_await config::APP_DATA_DIR.lock();
    std::error_code ignored;
    // Errors are ignored, so a folder that is already missing does not fail the update.
    std::filesystem::remove_all(*data_dir / "servers", ignored);
  }
  // The list is emptied before the length check, so even a subscription too short to use leaves no
  // servers behind.
  auto sub = clear_servers();
  if (!sub) {
    co_return unexpected(false);
  }
  log::info(log_target, "Sub in config: " + text::log_safe(text::mask_subscription(*sub)));
  // Here the length is that of the quote-stripped text: an empty stored string reads as 0 bytes
  // and a missing one as "null", 4 bytes, and both fail.
  if (sub->size() < shortest_sub) {
    log::error(log_target, "Tried to get an invalid sub");
    co_return unexpected(false);
  }
  log::info(log_target, "Adding sub");
  // Unlike add_sub, the subscription is stored before the import, so a failed import leaves the
  // rewritten subscription saved.
  if (!store_sub(*sub)) {
    co_return unexpected(false);
  }
  auto xray = co_await cores::XRAY_PROCESS.lock();
  if (auto imported = co_await xray::xray_add_sub(*sub, *xray); !imported) {
    co_return unexpected(false);
  }
  co_return true;
}

boost::asio::awaitable<expected<bool>> add_server(std::string s) {
  log::info(log_target, "Adding server xray: " + text::log_safe(text::mask_share_link(s)));
  auto xray = co_await cores::XRAY_PROCESS.lock();
  // The call is not awaited, but the process lock is still held while it runs; its error text is
  // passed on unchanged.
  if (auto added = xray::xray_add_server(*xray, s); !added) {
    co_return unexpected(std::move(added).error());
  }
  log::info(log_target, "Added server: Ok(\n    true,\n)");
  co_return true;
}

boost::asio::awaitable<expected<void>> set_selected_server(std::string server) {
  log::info(log_target, "Setting selected server");
  // A settings document that is not an object fails in set_member, and that failure is returned
  // with nothing saved.
  co_return config::edit_config([&](json& settings) -> expected<void> {
    if (auto set = config::set_member(settings, "selected_server", server); !set) {
      return set;
    }
    log::info(log_target, "Updated sub");
    return {};
  });
}

boost::asio::awaitable<expected<std::string>> get_selected_server() {
  log::info(log_target, "Getting selected server");
  auto settings = config::load_config();
  if (!settings) {
    co_return unexpected(std::move(settings).error());
  }
  // Stripping turns a stored string into its bare text; a missing member comes back as the text
  // "null".
  co_return quote_stripped(*settings, "selected_server");
}

expected<nlohmann::json> get_manual_servers() {
  log::info(log_target, "Getting manual servers");
  auto settings = config::load_config();
  if (!settings) {
    return unexpected(std::move(settings).error());
  }
  // Only string entries are copied, in their stored order; a missing or non-array "manual_servers"
  // gives an empty array, not an error.
  json links = json::array();
  const json manual = config::member(*settings, "manual_servers");
  if (manual.is_array()) {
    std::copy_if(manual.begin(), manual.end(), std::back_inserter(links),
                 [](const json& link) { return link.is_string(); });
  }
  return links;
}

expected<void> delete_manual_server(std::uint64_t server) {
  log::info(log_target, "Deleting manual server");
  auto deleted = config::edit_config([&](json& settings) -> expected<void> {
    json manual = config::member(settings, "manual_servers");
    // The index points into the stored array as it is, non-string entries included; for example,
    // with 3 entries, index 3 fails.
    if (!manual.is_array() || server >= manual.size()) {
      return unexpected("ERROR: No manual server at index " + std::to_string(server));
    }
    manual.erase(static_cast<std::size_t>(server));
    return config::set_member(settings, "manual_servers", std::move(manual));
  });
  if (!deleted) {
    return deleted;
  }
  log::info(log_target, "Deleted manual server");
  return {};
}

}  // namespace nimbra::commands
