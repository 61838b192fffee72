#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "cores/core_process.h"
#include "platform/expected.h"

namespace nimbra::xray {

// Imports a subscription: an address beginning "https://" whose answer is fetched, or pasted
// text; either way Base64 of share links, one a line. Stores it as "sub", then converts every
// line and every link of "manual_servers" into a file in the servers folder (`config_path` of
// the Xray holder, which the caller holds locked) and an entry appended to "servers". Ends at the
// first failure, keeping what was saved before it; the failure carries a reason, which may be
// empty.
boost::asio::awaitable<expected<void>> xray_add_sub(std::string sub, cores::CoreProcess& xray);

}  // namespace nimbra::xray
