#pragma once

#include <string>
#include <string_view>

namespace nimbra::config {

// Returns the settings text for the log: the value of the top-level "sub" and every text element
// of the top-level "manual_servers" masked, everything else exactly as read. Text that is not
// JSON is scanned as far as it looks like JSON.
std::string mask_settings_text(std::string_view text);

}  // namespace nimbra::config
