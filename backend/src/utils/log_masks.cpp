/*
 * Masks credentials for log lines. A share link loses its user id, and a subscription address
 * keeps its scheme and host. Text without "://" is shown as a byte count.
 */
#include "utils/log_masks.h"

namespace nimbra::utils {

namespace {
constexpr std::string_view mask = "***";
}

std::string mask_share_link(std::string_view link) {
  const auto scheme_end = link.find("://");
  if (scheme_end == std::string_view::npos) {
    return std::string(link);
  }
  const auto id_begin = scheme_end + 3;
  const auto at = link.find('@', id_begin);
  if (at == std::string_view::npos) {
    return std::string(link);
  }
  std::string out(link.substr(0, id_begin));
  out.append(mask);
  out.append(link.substr(at));
  return out;
}

std::string mask_subscription(std::string_view sub) {
  // An empty subscription gives empty text, not "[0 bytes]".
  if (sub.empty()) {
    return {};
  }
  const auto scheme_end = sub.find("://");
  if (scheme_end == std::string_view::npos) {
    return mask_base64(sub);
  }
  std::string_view rest = sub.substr(scheme_end + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
    rest.remove_prefix(at + 1);
  }
  std::string out(sub.substr(0, scheme_end + 3));
  out.append(rest);
  return out;
}

// Counts bytes, not characters, so a 12-byte text becomes "[12 bytes]".
std::string mask_base64(std::string_view content) {
  std::string out = std::to_string(content.size());
  out.insert(0, 1, '[');
  out.append(" bytes]");
  return out;
}

}  // namespace nimbra::utils
