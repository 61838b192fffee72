/*
 * Tests the set_proxy and unset_proxy commands through proxy values read back from the state
 * folder. set_proxy writes ProxyEnable, ProxyServer and ProxyOverride to point at the loopback
 * port of the configured mode. unset_proxy only switches ProxyEnable off. Both send two
 * notifications in a fixed order. When the key cannot be opened, both commands fail with an error
 * text, while cleanup_before_quit still stops the cores.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "main/quit_job.h"
#include "platform/async_runtime.h"
#include "support/fake_cores.h"
#include "support/proxy_values.h"
#include "support/test_support.h"

namespace nimbra::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using strings = std::vector<std::string>;

// Builds the {type, data} form the helpers compare with; data is the raw value bytes in hex.
json reg_sz(const std::string& hex) {
  return {{"type", "REG_SZ"}, {"data", hex}};
}
json reg_dword(const std::string& hex) {
  return {{"type", "REG_DWORD"}, {"data", hex}};
}

// "127.0.0.1:6100" in UTF-16LE, without the last digit and the terminator.
const std::string loopback_6100 = "3100320037002e0030002e0030002e0031003a003600310030003000";
// "10.0.0.9:8080" and "<local>" with their terminators, as another program might leave them.
const std::string other_server =
    "310030002e0030002e0030002e0039003a003800300038003000"
    "0000";
const std::string other_bypass = "3c006c006f00630061006c003e000000";

class proxy_commands : public testing::app_with_fake_cores {
 protected:
  // The folder holding registry.json and wininet.log for this app.
  fs::path state_dir() const { return root_->path() / "state" / "com.nimbra.dev"; }
  fs::path registry_file() const { return state_dir() / "registry.json"; }
  fs::path wininet_log() const { return state_dir() / "wininet.log"; }
  json settings_values() const { return testing::proxy_values(state_dir()); }
  void another_program_set_the_proxy() {
    testing::set_proxy_values(state_dir(), {{"ProxyEnable", reg_dword("01000000")},
                                            {"ProxyServer", reg_sz(other_server)},
                                            {"ProxyOverride", reg_sz(other_bypass)}});
  }
  // Checks that both notifications were sent, in their order, where they can be seen.
  void expect_notified() const {
    // Notices are checked only where wininet_notices yields them; their order matters.
    if (const auto notices = testing::wininet_notices(state_dir())) {
      EXPECT_EQ(*notices, "39\n37\n");
    }
  }
  strings new_lines() { return testing::without_settings_lines(new_log_lines()); }
};

TEST_F(proxy_commands, set_proxy_points_the_proxy_at_the_running_mode_port) {
  struct row {
    const char* name;
    std::string settings;
    std::string port_last_digit;
  };
  // Only a JSON boolean true selects the Clash port; a missing flag, false or the text "true" all
  // use the HTTP inbound.
  const std::vector<row> rows = {
      {"Clash mode: the mixed port", R"({"is_clash":true})", "3000"},
      {"no flag: the HTTP inbound", "{}", "3100"},
      {"flag false", R"({"is_clash":false})", "3100"},
      {"flag as a text", R"({"is_clash":"true"})", "3100"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row starts from another program's values and no notice log, so what is checked comes
    // from this row alone.
    another_program_set_the_proxy();
    std::error_code none;
    fs::remove(wininet_log(), none);
    testing::write_file(config_file(), r.settings);
    new_log_lines();

    const auto answer = invoke("set_proxy");
    EXPECT_TRUE(answer.ok) << answer.value;
    EXPECT_EQ(answer.value, nullptr);
    EXPECT_EQ(settings_values(),
              (json{{"ProxyEnable", reg_dword("01000000")},
                    {"ProxyServer", reg_sz(loopback_6100 + r.port_last_digit + "0000")},
                    {"ProxyOverride", reg_sz("0000")}}));
    expect_notified();
    EXPECT_EQ(new_lines(), strings{"Setting system proxy"});
  }
}

// The server and bypass entries another program wrote stay as they were.
TEST_F(proxy_commands, unset_proxy_only_switches_the_proxy_off) {
  another_program_set_the_proxy();
  const auto answer = invoke("unset_proxy");
  EXPECT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value, nullptr);
  EXPECT_EQ(settings_values(), (json{{"ProxyEnable", reg_dword("00000000")},
                                     {"ProxyServer", reg_sz(other_server)},
                                     {"ProxyOverride", reg_sz(other_bypass)}}));
  expect_notified();
  EXPECT_EQ(new_lines(), strings{"Reseting system proxy"});
}

TEST_F(proxy_commands, an_unopenable_key_fails_both_commands_and_the_quit_job_goes_on) {
#ifdef _WIN32
  GTEST_SKIP() << "a test cannot make the current user's Internet Settings key unopenable";
#endif
  // A folder where registry.json should be makes opening the key fail.
  fs::create_directories(registry_file());
  testing::write_file(config_file(), "{}");
  for (const char* command : {"set_proxy", "unset_proxy"}) {
    SCOPED_TRACE(command);
    const auto answer = invoke(command);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, "ERROR: Could not open subkey with flags");
  }
  // Nothing is notified after the failure.
  EXPECT_FALSE(fs::exists(wininet_log()));
  EXPECT_EQ(new_lines(), (strings{"Setting system proxy", "Reseting system proxy"}));

  ASSERT_TRUE(invoke("enable_tun").ok);
  ASSERT_EQ(invoke("start", {{"server", "example.org"}}).value, true);
  // Two runs, since TUN was enabled before start.
  const auto runs = cores().wait_for(2);
  new_log_lines();
  platform::block_on(main::cleanup_before_quit());
  for (const auto& run : runs) {
    EXPECT_TRUE(testing::process_gone(run.pid)) << run.name;
  }
  // The quit job still tries the proxy reset first, then stops Xray and disables TUN.
  EXPECT_EQ(new_log_lines(), (strings{"Reseting system proxy", "Stopping xray", "Disable TUN"}));
}

}  // namespace
}  // namespace nimbra::commands
