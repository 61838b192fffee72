/*
 * Adds a hand-entered share link as a server. The link is converted to an outbound and written as
 * the core's server file. Its entry and the link itself are then appended to the settings'
 * "servers" and "manual_servers" lists in one edit. A failed conversion or write returns before
 * the settings are touched.
 */
#include "xray/add_server.h"

#include "config/settings_document.h"
#include "platform/log.h"
#include "text/log_masks.h"
#include "text/log_text.h"
#include "xray/server_entry_log.h"
#include "xray/server_file.h"
#include "xray/share_link.h"

namespace nimbra::xray {
namespace {

using nlohmann::json;

constexpr std::string_view log_target = "nimbra::xray";

}  // namespace

expected<void> xray_add_server(cores::CoreProcess& xray, std::string_view link) {
  // The link is masked before it is escaped, so its user id never reaches the log.
  log::info(log_target, "Adding server xray: " + text::log_safe(text::mask_share_link(link)));
  auto converted = share_link_to_outbound(link, LinkRules::Single);
  if (!converted) {
    return unexpected(std::move(converted).error());
  }
  // The file is written before the edit, so a failing edit leaves the written file in place.
  if (auto written = write_server_file(xray.config_path, *converted); !written) {
    return written;
  }
  return config::edit_config([&](json& settings) -> expected<void> {
    json servers = config::member(settings, "servers");
    if (!servers.is_array()) {
      return unexpected("ERROR: servers is not an array");
    }
    json manual = config::member(settings, "manual_servers");
    if (!manual.is_array()) {
      // A missing or non-array "manual_servers" starts a new list, but a non-array "servers" fails
      // the edit.
      manual = json::array();
    }
    log::info(log_target, server_entry_log_line(converted->entry));
    servers.push_back(converted->entry);
    // The link is stored as the user gave it, not as the converted entry.
    manual.push_back(std::string(link));
    // "servers" is set before "manual_servers", and the first failure is the edit's result.
    if (auto set = config::set_member(settings, "servers", std::move(servers)); !set) {
      return set;
    }
    return config::set_member(settings, "manual_servers", std::move(manual));
  });
}

}  // namespace nimbra::xray
