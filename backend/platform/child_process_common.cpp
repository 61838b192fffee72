/*
 * Builds core commands: the program path is the folder joined with the name plus the platform
 * suffix, so "core" in /opt/app gives /opt/app/core here, and create_core_command takes that
 * folder from own_executable_dir.
 */
#include "platform/child_process.h"

namespace nimbra::platform {

core_command::core_command(const std::filesystem::path& folder, std::string_view name)
    : program_(folder / (std::string(name) + std::string(executable_suffix))) {}

void core_command::add_args(const std::vector<std::string>& args) {
  args_.insert(args_.end(), args.begin(), args.end());
}

expected<core_command> create_core_command(std::string_view name) {
  auto folder = own_executable_dir();
  if (!folder) {
    return unexpected(std::move(folder).error());
  }
  return core_command(*folder, name);
}

}  // namespace nimbra::platform
