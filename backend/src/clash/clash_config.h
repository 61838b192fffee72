#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/expected.h"

// The Clash configuration that mihomo runs, made from the subscription's answer to a request
// whose User-Agent is "Clash".
namespace nimbra::clash {

// Returns the stored subscription's answer to the Clash request. Failures of the request and of
// reading its body are logged under `log_target`; the failure carries the logged text.
expected<std::string> fetch_clash_config(std::string_view log_target);

// Returns whether the answer offers automatic server selection (holds "load-balance").
bool offers_load_balance(std::string_view answer);

// Stores in "auto_support" whether the answer offers automatic selection; returns that value.
expected<bool> store_auto_support(std::string_view answer);

// Returns the file's text for the answer: the fixed head (mixed port 61000, rule mode, an empty
// line), then the answer without the rules "- GEOIP, CN, DIRECT" and then "- GEOIP, RU, DIRECT".
std::string clash_file_text(std::string_view answer);

// Fetches the answer, stores "auto_support" and, only when the answer offers automatic
// selection, writes the Clash configuration file at `config_path`. Logs under nimbra::clash.
expected<void> add_clash_config(const std::filesystem::path& config_path);

}  // namespace nimbra::clash
