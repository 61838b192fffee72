/*
 * Starts and stops the cores. start reads the settings once to pick a mode. With "is_clash" set it
 * starts mihomo under CLASH_PROCESS; otherwise it runs xray for the server and, if a second read
 * finds "is_tun" set, sing-box as well. stop reads the flags on its own and stops mihomo, then
 * xray, then sing-box, each under its own process lock. When the settings cannot be read during a
 * stop, no flag counts as set.
 */
#include "commands/core_commands.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "clash/clash_start.h"
#include "clash/mihomo_process.h"
#include "config/settings_document.h"
#include "config/settings_store.h"
#include "cores/core_process.h"
#include "platform/log.h"
#include "sing_box/sing_box_process.h"
#include "text/log_text.h"
#include "xray/xray_process.h"

namespace nimbra::commands {
namespace {

namespace asio = boost::asio;
using nlohmann::json;

constexpr std::string_view log_target = "nimbra::commands";

// Returns the flag's value as a log line shows it: its compact JSON text, null when absent.
std::string shown_flag(const json& document, std::string_view key) {
  // An indent of -1 gives one-line JSON, and the replace handler writes U+FFFD for bad UTF-8
  // instead of throwing.
  return config::member(document, key).dump(-1, ' ', false, json::error_handler_t::replace);
}

asio::awaitable<expected<bool>> start_clash_mode() {
  // The lock is held until the coroutine returns, so it covers both the configuration write and
  // the start of mihomo.
  auto clash_core = co_await cores::CLASH_PROCESS.lock();
  auto started = clash::start_clash(*clash_core);
  if (!started) {
    co_return unexpected(std::move(started).error().text);
  }
  log::info(log_target, "START: CLASH result: " + cores::multi_line_form(started));
  co_return true;
}

asio::awaitable<expected<bool>> start_ordinary_mode(std::string server) {
  auto xray_core = co_await cores::XRAY_PROCESS.lock();
  // When xray fails to start, the call returns at once and sing-box is never tried.
  if (auto started = xray::run_xray(*xray_core, server); !started) {
    co_return unexpected(std::move(started).error().text);
  }
  // The settings are read again after xray starts, so "is_tun" is taken as it stands now rather
  // than at the first read.
  auto second = config::load_config();
  if (!second) {
    co_return unexpected(std::move(second).error());
  }
  log::info(log_target, "START: TUN IS " + shown_flag(*second, "is_tun"));
  if (config::flag_set(*second, "is_tun")) {
    // The xray lock stays held while the sing-box lock is taken; stop takes the two in the same
    // order, xray first.
    auto sing_box_core = co_await cores::SING_BOX_PROCESS.lock();
    auto started = sing_box::start_sing_box(*sing_box_core);
    if (!started) {
      co_return unexpected(std::move(started).error().text);
    }
    log::info(log_target, "START: TUN result: " + cores::multi_line_form(started));
  }
  co_return true;
}

// A stop goes on when the settings cannot be read at all: it then counts no flag as set.
json flags_for_stop() {
  auto document = config::load_config();
  return document ? std::move(*document) : json();
}

}  // namespace

asio::awaitable<expected<bool>> start(std::string server) {
  log::info(log_target, "Starting " + text::log_safe(server));
  auto first = config::load_config();
  if (!first) {
    co_return unexpected(std::move(first).error());
  }
  log::info(log_target, "START: Clash IS " + shown_flag(*first, "is_clash"));
  // In Clash mode neither xray nor sing-box is started, and the server argument goes unused.
  if (config::flag_set(*first, "is_clash")) {
    co_return co_await start_clash_mode();
  }
  co_return co_await start_ordinary_mode(std::move(server));
}

asio::awaitable<expected<void>> stop() {
  log::info(log_target, "Stopping");
  if (config::flag_set(flags_for_stop(), "is_clash")) {
    auto clash_core = co_await cores::CLASH_PROCESS.lock();
    clash::stop_mihomo(*clash_core);
  }
  // xray is stopped whatever the flags say.
  auto xray_core = co_await cores::XRAY_PROCESS.lock();
  xray::stop_xray(*xray_core);
  // The settings are read anew after xray stops, instead of reusing the first read, so "is_tun"
  // reflects the settings at this point.
  const json second = flags_for_stop();
  if (config::flag_set(second, "is_tun")) {
    log::info(log_target, "STOP TUN: TUN is " + shown_flag(second, "is_tun"));
    auto sing_box_core = co_await cores::SING_BOX_PROCESS.lock();
    sing_box::stop_sing_box(*sing_box_core);
    log::info(log_target, "Stopped: TUN");
  }
  // stop always answers success, because no step here passes a failure on.
  co_return expected<void>{};
}

}  // namespace nimbra::commands
