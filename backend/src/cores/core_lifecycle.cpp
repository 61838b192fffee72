/*
 * Starts and stops an outside core using the strings of its core_row. A start refuses a closed
 * CoreProcess, logs the start line with the shown text made log-safe, creates the command, adds
 * the arguments and spawns it, and only then stores the child in the slot. A stop takes the child
 * out of the slot under the slot's write lock and kills it there.
 */
#include "cores/core_lifecycle.h"

#include <optional>
#include <utility>

#include "platform/log.h"
#include "text/log_text.h"

namespace nimbra::cores {
namespace {

// The cause is appended directly after the row's line, with no separator added. The same text is
// both logged on the row's target and returned as an Xray error.
AppError logged_failure(const core_row& row, std::string_view line, const std::string& cause) {
  std::string text = std::string(line) + cause;
  log::error(row.log_target, text);
  return AppError{AppError::variant::Xray, std::move(text)};
}

}  // namespace

core_start start_core(CoreProcess& core, const core_row& row, const std::vector<std::string>& args,
                      std::string_view shown) {
  if (core.closed) {
    return unexpected(logged_failure(row, "ERROR: The program is quitting, not starting ",
                                     std::string(row.executable)));
  }
  log::info(row.log_target, std::string(row.start_line) + text::log_safe(shown));
  auto command = platform::create_core_command(row.executable);
  if (!command) {
    return unexpected(logged_failure(row, row.create_failure, command.error()));
  }
  command->add_args(args);
  auto child = platform::spawn(*command);
  if (!child) {
    return unexpected(logged_failure(row, row.spawn_failure, child.error()));
  }
  log::info(row.log_target, "SPAWNED");
  // Assigning replaces any earlier child in the slot without killing it.
  core.child.write([&](std::optional<platform::ChildProcess>& slot) { slot = std::move(*child); });
  return {};
}

void stop_core(CoreProcess& core, const core_row& row) {
  log::info(row.log_target, row.stop_line);
  core.child.write([&](std::optional<platform::ChildProcess>& slot) {
    auto taken = std::exchange(slot, std::nullopt);
    if (!taken) {
      return;
    }
    // The child is moved out before the kill, so the slot is already empty whether the kill
    // succeeds or fails.
    if (auto killed = std::move(*taken).kill(); !killed) {
      log::error(row.log_target, "ERROR: Failed to kill child process: " + killed.error());
    }
  });
}

}  // namespace nimbra::cores
