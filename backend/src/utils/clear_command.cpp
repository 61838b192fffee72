/*
 * Logs the user out by deleting the converted servers folder and then the settings file from the
 * data folder, each under the data folder's lock.
 */
#include "utils/clear_command.h"

#include <filesystem>
#include <system_error>

#include "config/app_data_dir.h"
#include "text/log_line.h"

namespace nimbra::commands {

boost::asio::awaitable<expected<void>> clear() {
  log::info("nimbra::utils", "Clear");
  // Errors land here, so a missing file, or one that cannot be removed, still ends in success.
  std::error_code ignored;
  {
    // The lock is taken once for each removal and released at the end of the block.
    auto held = co_await config::APP_DATA_DIR.lock();
    std::filesystem::remove_all(*held / "servers", ignored);
  }
  {
    auto held = co_await config::APP_DATA_DIR.lock();
    std::filesystem::remove(*held / "config.json", ignored);
  }
  co_return expected<void>{};
}

}  // namespace nimbra::commands
