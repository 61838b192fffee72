#pragma once

#include <filesystem>

#include "platform/async_holder.h"

namespace nimbra::config {

// The data folder, set once by the start-up job and read by the commands.
inline platform::async_holder<std::filesystem::path> APP_DATA_DIR{
    [] { return std::filesystem::path(); }};

}  // namespace nimbra::config
