#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/expected.h"

// A share link (protocol://user-id@host:port?query#name) turned into an Xray client
// configuration. The link is not parsed as a URL: every field is cut out by fixed rules.
namespace nimbra::xray {

// Which rules cut the fields. `Single` (a link added by hand) cuts them from the whole link, name
// included; `SubscriptionLine` from the link before its first "#".
enum class LinkRules { Single, SubscriptionLine };

struct ConvertedLink {
  nlohmann::json document;  // the filled template
  std::string file_name;    // the cleaned host followed by ".json"
  std::string host;         // the host exactly as cut
  nlohmann::json entry;     // {decoded name: {"domain": host, "port": port}}
};

inline constexpr std::string_view port_parse_failure =
    "ERROR: Could not parse string to i32(integer)";

// Returns the conversion of `link`, or why it cannot be converted. Reads no settings and writes
// nothing.
expected<ConvertedLink> share_link_to_outbound(std::string_view link, LinkRules rules);

}  // namespace nimbra::xray
