#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/expected.h"

// The logging facade. Every record names its target (the module that logs); the file does not
// show it. Until a sink is installed the maximum level is off and every record is dropped.
namespace nimbra::log {

enum class level { trace, debug, info, warn, error, off };

namespace detail {
// Hands a finished message to the sink. The system's own code never calls this: it logs through
// its typed facade (text/log_line.h), whose lines hold only pieces that say how they are written.
void write(level lvl, std::string_view target, std::string_view message);
}  // namespace detail

// Opens `file` (created, or emptied when present) as the sink of every target and sets the
// maximum level. Returns the error met while creating the file; nothing changes then.
expected<void> install_file_sink(const std::filesystem::path& file, level max_level);

// Returns the path of the installed log file, or the empty path before installation.
std::filesystem::path installed_file();

}  // namespace nimbra::log
