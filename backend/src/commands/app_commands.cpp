/*
 * Serves three application commands: reading this run's log file, reading and clearing the "new"
 * flag in the settings, and checking where the app-data folder lies. The log read and the folder
 * check hold the APP_DATA_DIR lock, so they do not overlap other holders of that lock.
 */
#include "commands/app_commands.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "config/app_data_dir.h"
#include "config/settings_document.h"
#include "platform/log.h"
#include "platform/path_text.h"
#include "text/log_line.h"
#include "text/utf8.h"

namespace nimbra::commands {
namespace {

constexpr std::string_view log_target = "nimbra::commands";

expected<std::string> read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // The failure text comes from errno as the failed open left it.
    return unexpected(std::generic_category().message(errno));
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only bad() is checked, since reading up to the end is not itself a failure.
  if (in.bad()) {
    return unexpected(std::generic_category().message(errno));
  }
  // Text that is not valid UTF-8 is refused instead of being passed on as the answer.
  if (!text::is_valid_utf8(text)) {
    return unexpected("the file is not valid UTF-8");
  }
  return text;
}

}  // namespace

boost::asio::awaitable<expected<std::string>> get_logs() {
  // The file this run writes, named by the date of start-up, whatever the date is now.
  const auto file = log::installed_file();
  expected<std::string> text;
  {
    // The lock covers only the read and is released at the end of the block, before any failure is
    // logged.
    auto held = co_await config::APP_DATA_DIR.lock();
    text = read_text(file);
  }
  if (!text) {
    co_return unexpected(
        log::error(log_target, "ERROR: Could not read logs: {}", log::failure_text(text.error())));
  }
  co_return text;
}

boost::asio::awaitable<expected<bool>> get_new() {
  log::info(log_target, "Getting new");
  bool was_new = false;
  auto edited = config::edit_config([&](nlohmann::json& document) {
    // The flag is read before it is cleared, so the first call after it was set answers true and
    // later calls answer false.
    was_new = config::flag_set(document, "new");
    return config::set_member(document, "new", false);
  });
  if (!edited) {
    co_return unexpected(std::move(edited).error());
  }
  co_return was_new;
}

boost::asio::awaitable<expected<bool>> check_permissions() {
  auto held = co_await config::APP_DATA_DIR.lock();
  const auto path_text = text::to_utf8_lossy(platform::path_text(*held));
  // Answers false when the folder's path contains "C:" anywhere and true otherwise; for example, a
  // path starting "C:\Users" gives false.
  co_return path_text.find("C:") == std::string::npos;
}

}  // namespace nimbra::commands
