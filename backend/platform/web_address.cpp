/*
 * Tests and rewrites addresses as text for the HTTPS clients. It checks whether an address is http
 * or https, percent-encodes bytes a request line cannot carry, resolves a redirect's location
 * against the address it came from, and decides which redirects may be followed.
 */
#include "platform/web_address.h"

#include <algorithm>
#include <cctype>

#include "platform/ascii_case.h"

namespace nimbra::platform {
namespace {

bool has_scheme(std::string_view location) {
  const auto colon = location.find(':');
  // A scheme here is a letter first, then a colon after it and before any '/', '?' or '#'.
  // "mailto:x" has one; "/a:b" and "a/b:c" do not. The npos returned when no such character exists
  // compares greater than any colon position.
  return colon != std::string_view::npos && colon > 0 && location.find_first_of("/?#") > colon &&
         std::isalpha(static_cast<unsigned char>(location.front()));
}

}  // namespace

bool has_web_scheme(std::string_view text) {
  return starts_with_no_case(text, "https://") || starts_with_no_case(text, "http://");
}

bool is_web_address(std::string_view url) {
  return has_web_scheme(url) && url.find('\0') == std::string_view::npos;
}

std::string sendable_address(std::string_view url) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // A space becomes %20, DEL becomes %7F and byte 0xE9 becomes %E9. '%' itself is kept, so an
    // existing escape is not encoded twice.
    if (byte <= 0x20 || byte >= 0x7F) {
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

std::string redirect_target(std::string_view from, std::string_view location) {
  if (has_scheme(location)) {
    return std::string(location);
  }
  const auto scheme_end = from.find("://");
  const std::string_view scheme = from.substr(0, scheme_end);
  if (location.starts_with("//")) {
    return std::string(scheme) + ":" + std::string(location);
  }
  const auto host_start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  // When no '/', '?' or '#' follows the host, find_first_of gives npos and the origin is the whole
  // of `from`.
  const auto path_start = std::min(from.find_first_of("/?#", host_start), from.size());
  const std::string origin(from.substr(0, path_start));
  if (location.starts_with("/")) {
    return origin + std::string(location);
  }
  std::string_view path = from.substr(path_start);
  path = path.substr(0, path.find_first_of("?#"));
  if (location.starts_with("?")) {
    return origin + std::string(path) + std::string(location);
  }
  const auto folder_end = path.rfind('/');
  const std::string folder =
      folder_end == std::string_view::npos ? "/" : std::string(path.substr(0, folder_end + 1));
  return origin + folder + std::string(location);
}

std::optional<std::string_view> redirect_refusal(std::string_view from, std::string_view to) {
  // The https test runs first, so a redirect from https to a non-web address, or to https carrying
  // a NUL, is reported as a downgrade.
  if (starts_with_no_case(from, "https://") &&
      !(starts_with_no_case(to, "https://") && is_web_address(to))) {
    return https_downgrade_refusal;
  }
  if (!is_web_address(to)) {
    return non_web_redirect_refusal;
  }
  return std::nullopt;
}

}  // namespace nimbra::platform
