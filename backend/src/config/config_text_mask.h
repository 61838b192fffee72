#pragma once

#include <string>
#include <string_view>

namespace nimbra::config {

// Returns a settings text that parses as a JSON object for the log: every text inside the value of
// the top-level "sub" and of the top-level "manual_servers" masked, the servers' names (the
// keys of the entries in "servers") masked as server names, everything else exactly as read.
std::string mask_settings_text(std::string_view json_object_text);

// Returns what the log shows of any other settings text: its length alone, since no piece of a
// text that does not parse, or of a value that stands where the document should, can be told
// apart for sure from the subscription or a hand-added link.
std::string describe_settings_text_by_length(std::string_view text);

}  // namespace nimbra::config
