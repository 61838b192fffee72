#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/expected.h"

// The logging facade. Every record names its target (the module that logs); the file does not
// show it. Until a sink is installed the maximum level is off and every record is dropped.
namespace nimbra::log {

enum class level { trace, debug, info, warn, error, off };

void write(level lvl, std::string_view target, std::string_view message);
inline void info(std::string_view target, std::string_view message) {
  write(level::info, target, message);
}
inline void error(std::string_view target, std::string_view message) {
  write(level::error, target, message);
}

// Opens `file` (created, or emptied when present) as the sink of every target and sets the
// maximum level. Returns the error met while creating the file; nothing changes then.
expected<void> install_file_sink(const std::filesystem::path& file, level max_level);

// Returns the path of the installed log file, or the empty path before installation.
std::filesystem::path installed_file();

}  // namespace nimbra::log
