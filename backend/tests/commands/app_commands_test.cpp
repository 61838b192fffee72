/*
 * Tests the app-level commands on a started app: get_logs reading this run's log file, get_new's
 * one-time flag, check_permissions on the data folder path, and what clear removes. Some tests
 * change the TZ variable or the shared data folder and set them back at the end.
 */
#include <ctime>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/app_data_dir.h"
#include "main/init_app.h"
#include "platform/async_runtime.h"
#include "platform/local_date.h"
#include "support/test_support.h"

namespace nimbra::commands {
namespace {

namespace asio = boost::asio;
using nlohmann::json;

// Replaces the shared data folder path under its async lock and blocks until the coroutine ends.
// The coroutine takes the path as a parameter, so it holds its own copy across the suspension.
void set_data_dir(std::filesystem::path path) {
  platform::block_on([](std::filesystem::path p) -> asio::awaitable<void> {
    *co_await config::APP_DATA_DIR.lock() = std::move(p);
  }(std::move(path)));
}

class app_commands : public testing::started_app {};

TEST_F(app_commands, get_logs_answers_the_text_written_since_start_up) {
  invoke("enable_tun");
  const auto answer = invoke("get_logs");
  ASSERT_TRUE(answer.ok) << answer.value;
  const std::string text = answer.value;
  EXPECT_EQ(text, testing::read_file(log_file()));
  EXPECT_NE(text.find("ENABLE TUN"), std::string::npos);
}

// Setting TZ alone does not change what the local time functions use until tzset, or _tzset on
// Windows, reads it again.
void set_time_zone(const char* zone) {
  testing::set_env("TZ", zone);
#ifdef _WIN32
  _tzset();
#else
  tzset();
#endif
}

TEST_F(app_commands, get_logs_reads_the_file_of_this_run_after_the_date_has_changed) {
  // Local dates at UTC+14 and UTC-12 are 26 hours apart, so they always differ.
  set_time_zone("AAA-14");
  // init_app runs again under the first zone, so log_file() names the file dated at UTC+14.
  ASSERT_TRUE(platform::block_on(main::init_app(app_)));
  const auto file = log_file();
  set_time_zone("BBB+12");
  const auto date_now = platform::local_date_text();
  invoke("enable_tun");
  const auto answer = invoke("get_logs");
  set_time_zone("");
  // This check proves the dates differed, so the answer came from the earlier file and not from a
  // file named for the new date.
  ASSERT_NE(data_dir() / (date_now + ".log"), file);
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value, testing::read_file(file));
  EXPECT_NE(answer.value.get<std::string>().find("ENABLE TUN"), std::string::npos);
}

TEST_F(app_commands, get_logs_fails_with_the_cause_when_the_file_is_gone) {
  const auto file = log_file();
  // The log is open for writing; on Windows its share mode still lets it be removed.
  std::error_code removing;
  ASSERT_TRUE(std::filesystem::remove(file, removing))
      << file << " was not removed: " << removing.message();
  // Where the name outlives its removal the read would still succeed, so the test cannot apply.
  if (std::filesystem::exists(file)) {
    GTEST_SKIP() << "this system keeps the name of a removed file until its last handle closes";
  }
  const auto answer = invoke("get_logs");
  ASSERT_FALSE(answer.ok);
  const std::string failure = answer.value;
  EXPECT_TRUE(failure.starts_with("ERROR: Could not read logs: ")) << failure;
  // The text must carry a cause after the fixed prefix.
  EXPECT_GT(failure.size(), std::string_view("ERROR: Could not read logs: ").size());
}

TEST_F(app_commands, get_logs_fails_on_a_file_that_is_not_utf8) {
  // A lone 0xff byte never appears in UTF-8, so appending it makes the whole file invalid.
  std::ofstream(log_file(), std::ios::binary | std::ios::app) << "\xff\n";
  const auto answer = invoke("get_logs");
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "ERROR: Could not read logs: the file is not valid UTF-8");
  EXPECT_EQ(log().back(), "ERROR: Could not read logs: the file is not valid UTF-8");
}

TEST_F(app_commands, get_new_answers_true_once_and_again_after_clear) {
  new_log_lines();
  EXPECT_EQ(invoke("get_new").value, true);
  EXPECT_EQ(new_log_lines().front(), "Getting new");
  EXPECT_EQ(json::parse(testing::read_file(config_file()))["new"], false);
  EXPECT_EQ(invoke("get_new").value, false);
  EXPECT_EQ(invoke("get_new").value, false);
  EXPECT_EQ(invoke("clear").value, nullptr);
  EXPECT_EQ(invoke("get_new").value, true);
}

TEST_F(app_commands, get_new_counts_only_the_boolean_true) {
  // Only the boolean true counts, so the text "true" answers false; the key is still rewritten as
  // boolean false, and the rest of the document is kept.
  testing::write_file(config_file(), R"({"new":"true","sub":"x"})");
  EXPECT_EQ(invoke("get_new").value, false);
  EXPECT_EQ(testing::read_file(config_file()), R"({"new":false,"sub":"x"})");
}

TEST_F(app_commands, get_new_fails_on_a_document_that_cannot_hold_keys) {
  testing::write_file(config_file(), "[]");
  const auto answer = invoke("get_new");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "cannot access key \"new\" in JSON array");
  EXPECT_EQ(testing::read_file(config_file()), "[]");
}

TEST_F(app_commands, check_permissions_refuses_only_an_upper_case_drive_c) {
  struct row {
    const char* path;
    bool allowed;
  };
  // Any path holding "C:" is refused, even in the middle as in /mnt/C:/data, while a lower case c:
  // passes.
  const std::vector<row> rows = {
      {"C:/Users/me/AppData/Roaming/com.nimbra.dev", false},
      {"/mnt/C:/data", false},
      {"c:/Users/me/AppData/Roaming/com.nimbra.dev", true},
      {"D:/Users/me/AppData/Roaming/com.nimbra.dev", true},
      {"/home/me/.local/share/com.nimbra.dev", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.path);
    set_data_dir(r.path);
    EXPECT_EQ(invoke("check_permissions").value, r.allowed);
  }
  // Puts back the fixture's folder so that later steps use it.
  set_data_dir(data_dir());
}

TEST_F(app_commands, clear_removes_the_servers_and_settings_and_nothing_else) {
  testing::write_file(config_file(), R"({"sub":"x"})");
  testing::write_file(data_dir() / "servers" / "a.example.json", "{}");
  testing::write_file(data_dir() / "clash.yaml", "mixed-port: 61000\n");
  new_log_lines();
  EXPECT_EQ(invoke("clear").value, nullptr);
  EXPECT_FALSE(std::filesystem::exists(config_file()));
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "servers"));
  EXPECT_TRUE(std::filesystem::exists(data_dir() / "clash.yaml"));
  EXPECT_TRUE(std::filesystem::exists(log_file()));
  EXPECT_EQ(new_log_lines(), std::vector<std::string>{"Clear"});
}

TEST_F(app_commands, clear_with_nothing_to_remove_answers_null_and_logs_only_clear) {
  std::filesystem::remove_all(data_dir() / "servers");
  new_log_lines();
  const auto answer = invoke("clear");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.value, nullptr);
  EXPECT_EQ(new_log_lines(), std::vector<std::string>{"Clear"});
}

}  // namespace
}  // namespace nimbra::commands
