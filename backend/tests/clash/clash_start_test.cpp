/*
 * Tests that the start command in Clash mode writes clash.yaml from the subscription and runs only
 * the fake mihomo core on it, even with TUN set in the settings. Two starts are made, the second
 * with an answer that lacks load-balance. Both must run mihomo with the same arguments.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/fake_cores.h"
#include "support/https_test_server.h"

namespace nimbra::clash {
namespace {

using nlohmann::json;
using strings = std::vector<std::string>;

class clash_start : public testing::app_with_fake_cores {
 protected:
  void SetUp() override {
    app_with_fake_cores::SetUp();
    server.trust();
  }

  // The settings also set is_tun, so the test shows that TUN adds no other core in Clash mode.
  void subscribe(const std::string& path, const std::string& body) {
    server.serve_file(path, body);
    testing::write_file(
        config_file(),
        json({{"sub", server.url("/files/" + path)}, {"is_clash", true}, {"is_tun", true}}).dump());
  }

  testing::https_test_server server;
};

TEST_F(clash_start, starts_mihomo_on_the_file_whether_or_not_the_answer_rewrites_it) {
  const auto clash_file = data_dir() / "clash.yaml";
  const strings mihomo_args = {"-f", clash_file.string()};

  subscribe("balanced", "proxy-groups:\n- type: load-balance\n  - GEOIP, CN, DIRECT\n");
  const auto first = invoke("start", {{"server", "LoadBalance"}});
  ASSERT_TRUE(first.ok) << first.value;
  EXPECT_EQ(first.value, true);
  const std::string written = testing::read_file(clash_file);
  // The CN rule is cut, but its indentation and line break stay after the 30-byte head.
  EXPECT_EQ(written, "mixed-port: 61000\nmode: rule\n\nproxy-groups:\n- type: load-balance\n  \n");

  subscribe("plain", "proxies: []\n");
  ASSERT_TRUE(invoke("start", {{"server", "LoadBalance"}}).ok);
  EXPECT_EQ(testing::read_file(clash_file), written) << "the earlier file stays";

  // Waits for two core runs, one for each start.
  const auto runs = cores().wait_for(2);
  ASSERT_EQ(runs.size(), 2u) << "only mihomo runs in Clash mode, also with TUN set";
  for (const auto& run : runs) {
    EXPECT_EQ(run.name, "mihomo");
    EXPECT_EQ(run.args, mihomo_args);
  }
  const auto lines = log();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "START: CLASH result: Ok("), lines.end());
  EXPECT_TRUE(testing::has_child(cores::CLASH_PROCESS));
}

}  // namespace
}  // namespace nimbra::clash
