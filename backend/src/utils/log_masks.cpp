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
  auto kept_from = link.find('@', id_begin);
  if (kept_from == std::string_view::npos) {
    // Links without "@" (vmess, old ss) carry their credentials encoded after the scheme.
    kept_from = link.find('#', id_begin);
  }
  std::string out(link.substr(0, id_begin));
  out.append(mask);
  if (kept_from != std::string_view::npos) {
    out.append(link.substr(kept_from));
  }
  return out;
}

std::string mask_subscription(std::string_view sub) {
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

std::string mask_base64(std::string_view content) {
  std::string out = std::to_string(content.size());
  out.insert(0, 1, '[');
  out.append(" bytes]");
  return out;
}

std::string mask_link_lines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (;;) {
    const auto end = text.find('\n');
    out.append(mask_share_link(text.substr(0, end)));
    if (end == std::string_view::npos) {
      return out;
    }
    out.push_back('\n');
    text.remove_prefix(end + 1);
  }
}

std::string mask_address_in(std::string_view text, std::string_view address) {
  if (address.empty()) {
    return std::string(text);
  }
  const std::string masked = mask_subscription(address);
  std::string out;
  for (;;) {
    const auto at = text.find(address);
    out.append(text.substr(0, at));
    if (at == std::string_view::npos) {
      return out;
    }
    out.append(masked);
    text.remove_prefix(at + address.size());
  }
}

}  // namespace nimbra::utils
