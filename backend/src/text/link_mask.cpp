// How a share link is masked for the log (declared with the other masks in log_masks.h).
#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <vector>

#include "text/link_text.h"
#include "text/log_masks.h"
#include "text/percent_decode.h"

namespace nimbra::text {
namespace {

constexpr std::string_view mask = "***";
constexpr auto npos = std::string_view::npos;

// The bytes of a link that the log must not show, each run of them written as one mask.
using hidden_bytes = std::vector<bool>;

void hide(hidden_bytes& hidden, std::size_t begin, std::size_t end) {
  std::fill(hidden.begin() + static_cast<std::ptrdiff_t>(begin),
            hidden.begin() + static_cast<std::ptrdiff_t>(end), true);
}

std::string shown(std::string_view link, const hidden_bytes& hidden) {
  std::string out;
  out.reserve(link.size());
  for (std::size_t i = 0; i < link.size(); ++i) {
    if (!hidden[i]) {
      out.push_back(link[i]);
    } else if (i == 0 || !hidden[i - 1]) {
      out.append(mask);
    }
  }
  return out;
}

// Whether a query key names a credential: a password, an auth key, a token or a seed. Keys that
// name something public (publicKey, a gRPC authority) are shown.
bool credential_key(std::string_view key) {
  const auto lower = lower_case(percent_decoded(key, decoded_bytes::as_they_are));
  if (lower.find("public") != npos || lower.find("authority") != npos) {
    return false;
  }
  constexpr std::string_view words[] = {"pass",   "pw",  "auth", "token",
                                        "secret", "key", "psk",  "seed"};
  return std::any_of(std::begin(words), std::end(words),
                     [&](std::string_view word) { return lower.find(word) != npos; });
}

// Whether a parameter is a credential, or holds one among the options of its value (a plugin's
// "obfs=…;passwd=…", often percent-encoded).
bool holds_credential(std::string_view key, std::string_view value) {
  if (credential_key(key)) {
    return true;
  }
  const auto decoded = percent_decoded(value, decoded_bytes::as_they_are);
  const std::string_view options = decoded;
  for (std::size_t begin = 0; begin <= options.size();) {
    const auto end = std::min(options.find_first_of(";&", begin), options.size());
    const auto option = options.substr(begin, end - begin);
    if (const auto equals = option.find('=');
        equals != npos && credential_key(option.substr(0, equals))) {
      return true;
    }
    begin = end + 1;
  }
  return false;
}

// Hides the value of every credential in the query. A parameter starts after a "?", "&" or ";" and
// runs to the next "&", ";" or "#". The whole link is searched, since a raw "@" in a value hides
// where the user part ends; a "?" in the user part or the name can only hide more.
void hide_query_credentials(std::string_view link, hidden_bytes& hidden) {
  for (auto at = link.find_first_of("?&;"); at != npos; at = link.find_first_of("?&;", at)) {
    const auto begin = at + 1;
    const auto end = std::min(link.find_first_of("&;#", begin), link.size());
    const auto parameter = link.substr(begin, end - begin);
    const auto equals = parameter.find('=');
    if (equals != npos &&
        holds_credential(parameter.substr(0, equals), parameter.substr(equals + 1))) {
      hide(hidden, begin + equals + 1, end);
    }
    at = end;
  }
}

// Whether the text starts with a host and a port, as what follows a link's user id does.
bool starts_with_host_and_port(std::string_view text) {
  const auto host = host_length(text);
  return host > 0 && host + 1 < text.size() && text[host] == ':' &&
         std::isdigit(static_cast<unsigned char>(text[host + 1]));
}

// Hides the user part of a share link and returns where it ends; nothing when the text is no
// share link. The user part ends at an "@", but a password may hold raw "@"s of its own and a
// name may hold them too: no "@" but the last one can be told apart for sure.
std::optional<std::size_t> hide_user_part(std::string_view link, hidden_bytes& hidden) {
  const auto last_at = link.rfind('@');
  const auto scheme = scheme_end(link);
  if (scheme == npos) {
    // A link typed without its scheme still carries its user id before the "@" that its host
    // follows; any other text may be a payload pasted without its scheme.
    if (last_at == npos || !starts_with_host_and_port(link.substr(last_at + 1))) {
      return std::nullopt;
    }
    hide(hidden, 0, last_at);
    return last_at;
  }
  const auto id_begin = scheme + 3;
  // Links without "@" (vmess, old ss) carry their credentials encoded up to the name.
  const auto id_end = last_at != npos ? last_at : std::min(link.find('#', id_begin), link.size());
  hide(hidden, id_begin, std::max(id_begin, id_end));
  return id_end;
}

// Hides what follows every "://" from `from` on up to the next "#": a second link on the same line
// (after a blank or a carriage return) carries its credentials there, whether it stands in the
// first one's query or name.
void hide_links_after(std::string_view link, std::size_t from, hidden_bytes& hidden) {
  for (auto at = link.find("://", from); at != npos; at = link.find("://", at)) {
    const auto end = std::min(link.find('#', at + 3), link.size());
    hide(hidden, at + 3, end);
    at = end;
  }
}

}  // namespace

std::string mask_share_link(std::string_view link) {
  if (link.empty()) {
    return {};
  }
  hidden_bytes hidden(link.size(), false);
  const auto user_end = hide_user_part(link, hidden);
  if (!user_end) {
    return mask_base64(link);
  }
  hide_query_credentials(link, hidden);
  hide_links_after(link, *user_end, hidden);
  return shown(link, hidden);
}

std::string mask_server_name(std::string_view name) {
  hidden_bytes hidden(name.size(), false);
  hide_query_credentials(name, hidden);
  hide_links_after(name, 0, hidden);
  return shown(name, hidden);
}

}  // namespace nimbra::text
