#include "text/log_masks.h"

#include "platform/web_address.h"
#include "text/link_text.h"
#include "text/utf8.h"

namespace nimbra::text {

namespace {

constexpr std::string_view mask = "***";

// Returns the host of an address without its scheme: no user information, port, path, query or
// fragment; an IPv6 literal keeps its brackets. The host ends at the first character that cannot
// stand in one, so a token typed after it with a blank or a backslash stays out.
std::string_view address_host(std::string_view rest) {
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
    rest.remove_prefix(at + 1);
  }
  return rest.substr(0, host_length(rest));
}

}  // namespace

std::string mask_subscription(std::string_view sub) {
  if (sub.empty()) {
    return {};
  }
  // Whatever is not a web address was pasted: Base64 text, or a share link in the wrong box.
  if (!platform::has_web_scheme(sub)) {
    return mask_base64(sub);
  }
  const auto scheme_end = sub.find("://");
  std::string out(sub.substr(0, scheme_end + 3));
  out.append(address_host(sub.substr(scheme_end + 3)));
  return out;
}

std::string mask_base64(std::string_view content) {
  const auto count = count_characters(content);
  std::string out = "[";
  out.append(std::to_string(count)).append(count == 1 ? " character]" : " characters]");
  return out;
}

std::string mask_manual_link(std::string_view link) {
  if (link.find("://") == std::string_view::npos) {
    return std::string(mask);
  }
  return mask_share_link(link);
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

}  // namespace nimbra::text
