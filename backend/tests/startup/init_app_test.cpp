/*
 * Tests that init_app lays out the data folder, the dated log file, the settings path and the
 * three core holders. The first test reads shared globals that the started_app fixture's start-up
 * leaves behind: CONFIG_PATH, APP_DATA_DIR and the XRAY, CLASH and SING_BOX process holders. The
 * later tests call init_app again on the same or a new app. They check that it empties the log,
 * accepts a stray file named servers, fails when the data folder cannot be made, and clears only
 * the leftover temporary files that match the save pattern.
 */
#include <gtest/gtest.h>

#include "config/app_data_dir.h"
#include "config/settings_store.h"
#include "cores/core_process.h"
#include "main/init_app.h"
#include "platform/async_runtime.h"
#include "platform/local_date.h"
#include "platform/log.h"
#include "shell/headless_app.h"
#include "support/test_support.h"

namespace nimbra::main {
namespace {

namespace asio = boost::asio;

// Plain copy of a core holder's state, taken under its lock, so the checks compare values after
// the lock is gone.
struct holder_view {
  bool has_child;
  std::filesystem::path config_path;
};

// Locks the holder, asks the child through its write accessor whether a process is present, and
// copies config_path; the lock lives only as long as this coroutine.
asio::awaitable<holder_view> view(cores::core_holder& holder) {
  auto held = co_await holder.lock();
  const bool has_child = held->child.write([](auto& child) { return child.has_value(); });
  co_return holder_view{has_child, held->config_path};
}

class init_app_test : public testing::started_app {};

TEST_F(init_app_test, prepares_the_data_folder_log_settings_path_and_holders) {
  EXPECT_TRUE(std::filesystem::is_directory(data_dir() / "servers"));
  // The log is named after the local date text plus .log, and start-up must not log an APPDATA:
  // line.
  EXPECT_EQ(log_file(), data_dir() / (platform::local_date_text() + ".log"));
  EXPECT_EQ(testing::read_file(log_file()).find("APPDATA: "), std::string::npos);
  {
    // CONFIG_PATH is shared and guarded by its own mutex, so the path is compared only while the
    // mutex is held.
    std::lock_guard lock(config::CONFIG_PATH().lock);
    EXPECT_EQ(config::CONFIG_PATH().path, data_dir() / "config.json");
  }
  // Start-up sets the settings path but writes no settings file.
  EXPECT_FALSE(std::filesystem::exists(config_file()));
  // APP_DATA_DIR is an async holder; the coroutine locks it and returns a copy of the path before
  // the lock is released.
  EXPECT_EQ(platform::block_on([]() -> asio::awaitable<std::filesystem::path> {
              co_return *co_await config::APP_DATA_DIR.lock();
            }()),
            data_dir());

  const auto xray = platform::block_on(view(cores::XRAY_PROCESS));
  EXPECT_FALSE(xray.has_child);
  EXPECT_EQ(xray.config_path, data_dir() / "servers");
  const auto clash = platform::block_on(view(cores::CLASH_PROCESS));
  EXPECT_FALSE(clash.has_child);
  EXPECT_EQ(clash.config_path, data_dir() / "clash.yaml");
  const auto sing_box = platform::block_on(view(cores::SING_BOX_PROCESS));
  EXPECT_FALSE(sing_box.has_child);
  // Unlike the other two holders, SING_BOX_PROCESS keeps a bare relative name, not a path in the
  // data folder.
  EXPECT_EQ(sing_box.config_path, "tun.json");
}

TEST_F(init_app_test, a_second_start_on_the_same_day_empties_the_log) {
  // enable_tun writes log lines, so the emptiness check after the second start means something.
  invoke("enable_tun");
  ASSERT_FALSE(testing::read_file(log_file()).empty());
  // A second init_app on the same day reopens the same dated file and truncates it instead of
  // appending.
  ASSERT_TRUE(platform::block_on(init_app(app_)));
  EXPECT_EQ(testing::read_file(log_file()), "");
}

TEST_F(init_app_test, a_plain_file_named_servers_does_not_stop_start_up) {
  // The servers path exists but is an empty regular file, and init_app must still succeed.
  std::filesystem::remove_all(data_dir() / "servers");
  testing::write_file(data_dir() / "servers", "");
  EXPECT_TRUE(platform::block_on(init_app(app_)));
}

TEST_F(init_app_test, a_data_folder_that_cannot_be_made_ends_start_up_with_the_logger_error) {
  // A file where the data folder's parent should be keeps the folder from being made.
  const auto blocker = root_->path() / "blocked";
  testing::write_file(blocker, "");
  // The data folder would sit below a regular file; the expected failure is reported by the logger
  // set-up, not by a later step.
  auto blocked_app = std::make_shared<shell::headless_app>("com.nimbra.dev", blocker);
  auto started = platform::block_on(init_app(blocked_app));
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().starts_with("ERROR: Could not create logger: ")) << started.error();
}

TEST_F(init_app_test, start_up_removes_the_new_files_that_killed_saves_left) {
  struct row {
    std::filesystem::path file;
    bool old;
    bool stays;
  };
  // Only the backdated files named <name>.<16 hex digits>.tmp are removed, whether in the data
  // folder or in servers; a fresh file of that shape, a .tmp without the hex part and a .bak all
  // stay.
  const std::vector<row> rows = {
      {data_dir() / "config.json.0123456789abcdef.tmp", true, false},
      {data_dir() / "servers" / "h.example.json.fedcba9876543210.tmp", true, false},
      {data_dir() / "config.json.00000000000000aa.tmp", false, true},
      {data_dir() / "notes.tmp", true, true},
      {data_dir() / "config.json.bak", true, true},
  };
  for (const auto& r : rows) {
    testing::write_file(r.file, "{");
    if (r.old) {
      // Files not backdated count as saves that may still be in progress, so their row expects
      // them to survive.
      std::filesystem::last_write_time(
          r.file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
  }
  ASSERT_TRUE(platform::block_on(init_app(app_)));
  for (const auto& r : rows) {
    EXPECT_EQ(std::filesystem::exists(r.file), r.stays) << r.file;
  }
}

}  // namespace
}  // namespace nimbra::main
