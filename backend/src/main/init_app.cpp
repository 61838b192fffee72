#include "main/init_app.h"

#include <chrono>
#include <filesystem>

#include "config/app_data_dir.h"
#include "config/settings_store.h"
#include "cores/core_process.h"
#include "platform/file_replace.h"
#include "platform/local_date.h"
#include "platform/log.h"
#include "platform/open_file_limit.h"
#include "platform/private_folder.h"

namespace nimbra::main {
namespace {

// A save's new file lives for milliseconds: an older one was left by a save that was killed.
constexpr std::chrono::seconds unfinished_replacement_age{60};

}  // namespace

boost::asio::awaitable<expected<void>> init_app(std::shared_ptr<commands::app_handle> app) {
  // The connect test opens one socket per server, all at once.
  platform::raise_open_file_limit();
  auto resolved = app->app_data_dir();
  if (!resolved) {
    co_return unexpected(std::move(resolved).error());
  }
  const std::filesystem::path data_dir = *resolved;
  {
    auto held = co_await config::APP_DATA_DIR.lock();
    *held = data_dir;
  }
  // No sink is installed yet, so this record is dropped.
  log::info("nimbra", "APPDATA: " + data_dir.string());

  platform::make_private_folders(data_dir);
  platform::make_private_folders(data_dir / "servers");
  for (const auto& folder : {data_dir, data_dir / "servers"}) {
    platform::remove_unfinished_replacements(folder, unfinished_replacement_age);
  }

  const auto log_path = data_dir / (platform::local_date_text() + ".log");
  if (auto installed = log::install_file_sink(log_path, log::level::info); !installed) {
    co_return unexpected("ERROR: Could not create logger: " + installed.error());
  }

  config::set_config_path(data_dir / "config.json");
  {
    auto xray = co_await cores::XRAY_PROCESS.lock();
    *xray = cores::CoreProcess{{}, data_dir / "servers"};
  }
  {
    auto clash = co_await cores::CLASH_PROCESS.lock();
    *clash = cores::CoreProcess{{}, data_dir / "clash.yaml"};
  }
  co_return expected<void>{};
}

}  // namespace nimbra::main
