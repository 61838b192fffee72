/*
 * Points the system proxy at the local core and resets it again. set_proxy reads the settings to
 * pick the port, and unset_proxy needs no settings.
 */
#include "utils/proxy_commands.h"

#include <string_view>

#include "config/settings_document.h"
#include "config/settings_store.h"
#include "system_proxy/system_proxy.h"
#include "text/log_line.h"

namespace nimbra::commands {
namespace {

constexpr std::string_view log_target = "nimbra::utils";

// mihomo's mixed port in Clash mode, Xray's HTTP inbound otherwise.
constexpr std::uint16_t clash_port = 61000;
// Chosen when the settings flag "is_clash" is not set.
constexpr std::uint16_t xray_http_port = 61001;

}  // namespace

boost::asio::awaitable<expected<void>> set_proxy() {
  log::info(log_target, "Setting system proxy");
  // When the settings fail to load, that error is returned and the system proxy is left as it was.
  auto document = config::load_config();
  if (!document) {
    co_return unexpected(std::move(document).error());
  }
  const bool clash = config::flag_set(*document, "is_clash");
  co_return system_proxy::set_system_proxy(
      {"127.0.0.1", clash ? clash_port : xray_http_port, "", true});
}

boost::asio::awaitable<expected<void>> unset_proxy() {
  log::info(log_target, "Reseting system proxy");
  co_return system_proxy::unset_system_proxy();
}

}  // namespace nimbra::commands
