#pragma once

#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "commands/app_handle.h"
#include "platform/expected.h"

namespace nimbra::main {

// Prepares what every command takes for granted: the data folder in APP_DATA_DIR, the dated log
// file, the settings path and the core holders' paths. Fails with the text that start-up reports
// on standard error.
boost::asio::awaitable<expected<void>> init_app(std::shared_ptr<commands::app_handle> app);

}  // namespace nimbra::main
