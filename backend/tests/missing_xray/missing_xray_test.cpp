#include <gtest/gtest.h>

#include "support/fake_cores.h"
#include "support/test_support.h"
#include "xray/core_process.h"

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
  EXPECT_FALSE(testing::has_child(xray::XRAY_PROCESS));
  EXPECT_FALSE(testing::has_child(xray::SING_BOX_PROCESS));
  EXPECT_TRUE(cores().runs().empty()) << "singbox is not started either";
}

}  // namespace
}  // namespace nimbra::commands
