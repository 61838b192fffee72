#include "cores/core_lifecycle.h"

#include <optional>
#include <utility>

#include "text/log_line.h"

namespace nimbra::cores {
namespace {

AppError logged_failure(const core_row& row, log::fixed_text line, std::string_view cause) {
  return AppError{AppError::variant::Xray,
                  log::error(row.log_target, "{}{}", line, log::failure_text(cause))};
}

}  // namespace

core_start start_core(CoreProcess& core, const core_row& row, const std::filesystem::path& config,
                      std::string_view shown) {
  if (core.closed) {
    return unexpected(
        logged_failure(row, "ERROR: The program is quitting, not starting ", row.executable));
  }
  log::info(row.log_target, "{}{}", row.start_line, log::domain(shown));
  auto command = platform::create_core_command(row.executable);
  if (!command) {
    return unexpected(logged_failure(row, row.create_failure, command.error()));
  }
  command->add_args(row.arguments(config.string()));
  auto child = platform::spawn(*command);
  if (!child) {
    return unexpected(logged_failure(row, row.spawn_failure, child.error()));
  }
  log::info(row.log_target, "SPAWNED");
  core.child.write([&](std::optional<platform::ChildProcess>& slot) { slot = std::move(*child); });
  return {};
}

void stop_core(CoreProcess& core, const core_row& row) {
  log::info(row.log_target, "{}", row.stop_line);
  core.child.write([&](std::optional<platform::ChildProcess>& slot) {
    auto taken = std::exchange(slot, std::nullopt);
    if (!taken) {
      return;
    }
    if (auto killed = std::move(*taken).kill(); !killed) {
      log::error(row.log_target, "ERROR: Failed to kill child process: {}",
                 log::failure_text(killed.error()));
    }
  });
}

}  // namespace nimbra::cores
