#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/core_process.h"
#include "support/fake_cores.h"
#include "support/test_support.h"

namespace nimbra::commands {
namespace {

using strings = std::vector<std::string>;

class missing_xray : public testing::app_with_fake_cores {};

TEST_F(missing_xray, start_fails_with_the_spawn_error_and_records_nothing) {
  const std::string failure = "ERROR: Could not spawn xray binary: " + testing::missing_file_text();
  for (const char* settings : {"{}", R"({"is_tun":true})"}) {
    SCOPED_TRACE(settings);
    testing::write_file(config_file(), settings);
    new_log_lines();
    const auto answer = invoke("start", {{"server", "example.org"}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, failure);
    EXPECT_EQ(testing::without_settings_lines(new_log_lines()),
              (strings{"Starting example.org", "START: Clash IS null", "Run Xray: example.org",
                       failure}));
  }
  EXPECT_FALSE(testing::has_child(cores::XRAY_PROCESS));
  EXPECT_FALSE(testing::has_child(cores::SING_BOX_PROCESS));
  EXPECT_TRUE(cores().runs().empty()) << "singbox is not started either";
}

// The failure holds the system's own description, which on a system in another language is no
// ASCII text: the log stays UTF-8, so get_logs goes on answering.
TEST_F(missing_xray, a_failure_in_the_systems_language_keeps_the_log_readable) {
  const std::string failure = "ERROR: Could not spawn xray binary: " + testing::missing_file_text();
  if (testing::running_under_wine()) {
    // The suite runs in Russian there (suite.cmake).
    EXPECT_TRUE(std::ranges::any_of(failure, [](char c) { return c & 0x80; })) << failure;
  }
  testing::write_file(config_file(), "{}");
  EXPECT_FALSE(invoke("start", {{"server", "example.org"}}).ok);
  const auto logs = invoke("get_logs");
  ASSERT_TRUE(logs.ok) << logs.value;
  EXPECT_NE(logs.value.get<std::string>().find(failure), std::string::npos);
}

}  // namespace
}  // namespace nimbra::commands
