#include "text/log_masks.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "text/utf8.h"

namespace nimbra::text {

namespace {

constexpr std::string_view mask = "***";

// Whether the character may stand in a host name: a letter, a digit, ".", "-", "_", or a byte of
// a name written in other scripts.
bool host_character(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
         u == '-' || u == '_' || u >= 0x80;
}

// Returns the length of the prefix of `text` whose characters all pass `keep`.
template <typename Keep>
std::size_t prefix_length(std::string_view text, Keep keep) {
  std::size_t length = 0;
  while (length < text.size() && keep(text[length])) {
    ++length;
  }
  return length;
}

// Returns the host of an address without its scheme: no user information, port, path, query or
// fragment; an IPv6 literal keeps its brackets. The host ends at the first character that cannot
// stand in one, so a token typed after it with a blank or a backslash stays out.
std::string_view address_host(std::string_view rest) {
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
    rest.remove_prefix(at + 1);
  }
  if (rest.starts_with('[')) {
    const auto digits = prefix_length(rest.substr(1), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
             c == ':' || c == '.';
    });
    return rest.size() > digits + 1 && rest[digits + 1] == ']' ? rest.substr(0, digits + 2)
                                                               : std::string_view();
  }
  return rest.substr(0, prefix_length(rest, host_character));
}

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

// Whether the text is a web address: its scheme is http or https, in any case.
bool is_web_address(std::string_view text) {
  const auto scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos) {
    return false;
  }
  const auto scheme = lower_case(text.substr(0, scheme_end));
  return scheme == "http" || scheme == "https";
}

// Whether a query key names a credential: a password, an auth key or a token.
bool credential_key(std::string_view key) {
  const auto lower = lower_case(key);
  constexpr std::string_view words[] = {"pass", "pwd", "auth", "token", "secret", "key", "psk"};
  return std::any_of(std::begin(words), std::end(words),
                     [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

// Returns the link with the value of every credential in its query masked: a parameter starts
// after a "?" or an "&", and its value runs to the next "&" or "#". The whole link is searched,
// since a raw "@" in a value hides where the user part ends; a "?" in the user part or the name
// can only mask more.
std::string mask_query_credentials(std::string_view link) {
  std::string out;
  out.reserve(link.size());
  for (std::size_t i = 0; i < link.size();) {
    out.push_back(link[i]);
    if (link[i] != '?' && link[i] != '&') {
      ++i;
      continue;
    }
    const auto key_begin = i + 1;
    const auto key_end = std::min(link.find_first_of("=&#?", key_begin), link.size());
    i = key_end;
    if (key_end < link.size() && link[key_end] == '=' &&
        credential_key(link.substr(key_begin, key_end - key_begin))) {
      out.append(link.substr(key_begin, key_end + 1 - key_begin)).append(mask);
      i = std::min(link.find_first_of("&#", key_end), link.size());
    } else {
      out.append(link.substr(key_begin, key_end - key_begin));
    }
  }
  return out;
}

}  // namespace

std::string mask_share_link(std::string_view pasted) {
  const std::string query_masked = mask_query_credentials(pasted);
  const std::string_view link = query_masked;
  // The user part ends at an "@", but a password may hold raw "@"s of its own and a name may hold
  // them too: no "@" but the last one can be told apart for sure, so everything before it goes.
  const auto last_at = link.rfind('@');
  const auto scheme_end = link.find("://");
  if (scheme_end == std::string_view::npos || link.find('@') < scheme_end) {
    // A link typed without its scheme still carries its user id before the "@"; a text with
    // neither, such as a payload pasted without its scheme, may be the user id as a whole.
    if (last_at == std::string_view::npos) {
      return pasted.empty() ? std::string() : mask_base64(pasted);
    }
    return std::string(mask) + std::string(link.substr(last_at));
  }
  const auto id_begin = scheme_end + 3;
  auto kept_from = last_at;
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
  // Whatever is not a web address was pasted: Base64 text, or a share link in the wrong box.
  if (!is_web_address(sub)) {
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
