#pragma once

#include <string>
#include <string_view>

namespace nimbra::config {

// Returns a settings text that parses as JSON for the log: every text inside the value of the
// top-level "sub" and of the top-level "manual_servers" masked, everything else exactly as read.
std::string mask_settings_text(std::string_view json_text);

// Returns what the log shows of a settings text that does not parse: its length alone, since no
// piece of it can be told apart for sure from the subscription or a hand-added link.
std::string describe_unparsed_settings_text(std::string_view text);

}  // namespace nimbra::config
