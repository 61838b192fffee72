#pragma once

#include <nlohmann/json.hpp>

#include "platform/expected.h"

// The three built-in Xray client configurations. Each call reads the built-in text anew, so the
// caller owns the returned document and may change it freely.
namespace nimbra::xray {

// Trojan over TCP with TLS, with DNS servers of its own ("template.json").
expected<nlohmann::json> xray_template_basic();

// VLESS over TCP with REALITY ("VLESS_REALITY_TEMPLATE.json").
expected<nlohmann::json> xray_template_vless_reality();

// Trojan over TCP with TLS, ALPN h2 and the chrome fingerprint ("template.json").
expected<nlohmann::json> xray_template_tls();

}  // namespace nimbra::xray
