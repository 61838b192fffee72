/*
 * Builds the log line of a server entry by masking each key. The values (domain and port) are
 * copied unchanged.
 */
#include "xray/server_entry_log.h"

#include "config/settings_document.h"
#include "text/log_masks.h"
#include "text/log_pieces.h"
#include "text/log_text.h"

namespace nimbra::xray {

std::string server_entry_log_line(const nlohmann::json& entry) {
  auto shown = nlohmann::json::object();
  for (const auto& [name, server] : entry.items()) {
    shown[text::mask_server_name(name)] = server;
  }
  return text::log_safe_in_full(config::saved_form(shown));
}

}  // namespace nimbra::xray

namespace nimbra::log {

// This overload lets a server_entry piece be appended to a log line as the same masked text.
void append(std::string& line, const server_entry& piece) {
  line.append(xray::server_entry_log_line(piece.entry()));
}

}  // namespace nimbra::log
