/*
 * Writes one converted link to folder / file_name, and turns any replace failure into the fixed
 * server_file_failure message.
 */
#include "xray/server_file.h"

#include "config/settings_document.h"
#include "platform/file_replace.h"

namespace nimbra::xray {

expected<void> write_server_file(const std::filesystem::path& folder, const ConvertedLink& link) {
  if (!platform::replace_file(folder / link.file_name, config::saved_form(link.document))) {
    return unexpected(std::string(server_file_failure));
  }
  return {};
}

}  // namespace nimbra::xray
