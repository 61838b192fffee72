/*
 * Checks for a newer app version by fetching a version text from an endpoint and comparing it with
 * the built-in version. check_update_required runs this check against utils::version_endpoint, and
 * the fetch completes before the coroutine returns.
 */
#include "commands/update_check.h"

#include <string>

#include "commands/app_commands.h"
#include "commands/version_pieces.h"
#include "platform/app_identity.h"
#include "text/https_text.h"
#include "text/log_line.h"
#include "utils/endpoints.h"

namespace nimbra::commands {

namespace {
constexpr std::string_view log_target = "nimbra::commands";
}

expected<bool> check_for_update(std::string_view endpoint) {
  auto newest = text::fetch_text(endpoint);
  if (!newest) {
    log::error(log_target, "{}", log::https_failure(newest.error()));
    // Only the failure's text is returned to the caller; the whole failure goes to the log.
    return unexpected(std::move(newest.error().text));
  }
  log::info(log_target, "Curent version: {}", log::fixed_text(platform::app_version));
  log::info(log_target, "Newest version: {}", log::version_answer(*newest));
  // The body from fetch_text is not trimmed here, so an unreadable last piece counts as 0 in the
  // comparison.
  return is_newer_version(platform::app_version, *newest);
}

boost::asio::awaitable<expected<bool>> check_update_required() {
  co_return check_for_update(utils::version_endpoint);
}

}  // namespace nimbra::commands
