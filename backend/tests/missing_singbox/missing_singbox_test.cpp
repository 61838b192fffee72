/*
 * Runs the app with fake cores when the sing_box binary cannot be spawned. A TUN start still
 * launches Xray first and then reports the spawn error. Xray keeps running afterwards, and a later
 * stop still gets through.
 */
#include <gtest/gtest.h>

#include "cores/core_process.h"
#include "support/fake_cores.h"
#include "support/test_support.h"

namespace nimbra::commands {
namespace {

using strings = std::vector<std::string>;

class missing_singbox : public testing::app_with_fake_cores {};

TEST_F(missing_singbox, a_failed_tun_start_keeps_xray_and_releases_the_locks) {
  const std::string failure =
      "ERROR: Could not spawn sing_box binary: " + testing::missing_file_text();
  // is_tun makes start go on to enable TUN after Xray, and that is the step that fails.
  testing::write_file(config_file(), R"({"is_tun":true})");
  // Drains earlier log lines so the comparison below sees only this start's lines.
  new_log_lines();
  const auto answer = invoke("start", {{"server", "example.org"}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, failure);
  EXPECT_EQ(testing::without_settings_lines(new_log_lines()),
            (strings{"Starting example.org", "START: Clash IS null", "Run Xray: example.org",
                     "SPAWNED", "START: TUN IS true", "Enable TUN", failure}));
  // The only recorded run must be xray, because sing_box never spawned.
  const auto xray_run = cores().wait_for(1).at(0);
  EXPECT_EQ(xray_run.name, "xray");
  EXPECT_TRUE(testing::process_running(xray_run.pid));
  EXPECT_TRUE(testing::has_child(cores::XRAY_PROCESS));
  EXPECT_FALSE(testing::has_child(cores::SING_BOX_PROCESS));

  // "stop" takes both locks, so it answers only if the failed start released them.
  EXPECT_EQ(invoke("stop").value, nullptr);
  EXPECT_TRUE(testing::process_gone(xray_run.pid));
}

}  // namespace
}  // namespace nimbra::commands
