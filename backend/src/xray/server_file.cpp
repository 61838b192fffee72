#include "xray/server_file.h"

#include <fstream>

#include "config/settings_document.h"

namespace nimbra::xray {

expected<void> write_server_file(const std::filesystem::path& folder, const ConvertedLink& link) {
  const std::string text = config::saved_form(link.document);
  std::ofstream out(folder / link.file_name, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) {
    return unexpected(std::string(server_file_failure));
  }
  return {};
}

}  // namespace nimbra::xray
