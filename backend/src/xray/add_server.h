#pragma once

#include <string_view>

#include "cores/core_process.h"
#include "platform/expected.h"

namespace nimbra::xray {

// Adds one server from a share link typed by hand: writes its configuration into the servers
// folder (`config_path` of the Xray holder, which the caller holds locked), appends the link to
// "manual_servers" and its entry to "servers". Fails with the conversion's text, "ERROR: Could
// not create the server" or "ERROR: servers is not an array".
expected<void> xray_add_server(cores::CoreProcess& xray, std::string_view link);

}  // namespace nimbra::xray
