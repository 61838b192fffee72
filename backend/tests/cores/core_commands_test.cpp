/*
 * Tests the start and stop commands through invoke against fake cores, rewriting the settings file
 * before each case. start reads is_clash and is_tun from the settings, runs xray on the server's
 * file in the data folder's servers folder, and in TUN mode also runs singbox on tun.json in the
 * working folder. stop ends what the XRAY_PROCESS, SING_BOX_PROCESS and CLASH_PROCESS holders
 * keep. Each test compares the log lines written, the recorded core runs and whether a holder
 * still has a child.
 */
#include <algorithm>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clash/mihomo_process.h"
#include "cores/core_process.h"
#include "platform/async_runtime.h"
#include "support/fake_cores.h"
#include "support/test_support.h"

namespace nimbra::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using strings = std::vector<std::string>;
using testing::has_child;
using testing::without_settings_lines;

class core_commands : public testing::app_with_fake_cores {
 protected:
  void settings(const std::string& text) {
    testing::write_file(config_file(), text);
    // Draining the log after writing the settings leaves each case's new_lines with only what its
    // commands wrote.
    new_log_lines();
  }
  std::string servers_file(const std::string& name) {
    return (data_dir() / "servers" / name).string();
  }
  // Drops the lines that reading the settings writes, which every command adds.
  strings new_lines() { return without_settings_lines(new_log_lines()); }
};

TEST_F(core_commands, start_runs_xray_with_the_server_file_and_logs_each_step) {
  struct row {
    const char* name;
    std::string settings;
    std::string server;
    std::string clash_shown;
    std::string file;
  };
  // The START line shows is_clash as its JSON text (false, null or a quoted string), and a text
  // "true" starts xray like no flag; the server name gets .json appended as is, so "x.json"
  // becomes "x.json.json".
  const std::vector<row> rows = {
      {"flags false", R"({"is_clash":false,"is_tun":false})", "example.org", "false",
       "example.org.json"},
      {"no flags at all", "{}", "example.org", "null", "example.org.json"},
      {"a text true is not set", R"({"is_clash":"true"})", "example.org", "\"true\"",
       "example.org.json"},
      {"the automatic entry", "{}", "LoadBalance", "null", "LoadBalance.json"},
      {"a name ending in .json", "{}", "x.json", "null", "x.json.json"},
      {"settings that do not parse", "not json", "example.org", "null", "example.org.json"},
  };
  // Runs accumulate across rows, so each row waits for one more run than the last and takes the
  // newest.
  std::size_t started = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    settings(r.settings);
    const auto answer = invoke("start", {{"server", r.server}});
    EXPECT_TRUE(answer.ok) << answer.value;
    EXPECT_EQ(answer.value, true);
    const auto run = cores().wait_for(++started).back();
    EXPECT_EQ(run.name, "xray");
    EXPECT_EQ(run.args, (strings{"run", "-c", servers_file(r.file)}));
    // With no is_tun key the TUN line shows null; the only row that has the key sets it false.
    const auto tun_shown = r.settings.find("is_tun") != std::string::npos ? "false" : "null";
    strings expected = {"Starting " + r.server, "START: Clash IS " + r.clash_shown,
                        "Run Xray: " + r.server, "SPAWNED",
                        std::string("START: TUN IS ") + tun_shown};
    auto lines = new_lines();
    // A file that does not parse adds the store's Error line to each reading.
    std::erase_if(lines, [](const std::string& l) { return l.starts_with("Could not parse"); });
    EXPECT_EQ(lines, expected);
    // Stopping each row's core and waiting until it is gone keeps a single xray alive at a time.
    EXPECT_TRUE(invoke("stop").ok);
    EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(run.pid); }));
  }
}

TEST_F(core_commands, start_in_tun_mode_runs_singbox_on_tun_json_in_the_working_folder) {
  settings(R"({"is_tun":true})");
  EXPECT_EQ(invoke("start", {{"server", "example.org"}}).value, true);
  auto runs = cores().wait_for(2);
  // Sorting names in descending order puts xray before singbox, whichever recorded first.
  std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.name > b.name; });
  EXPECT_EQ(runs.at(0).name, "xray");
  EXPECT_EQ(runs.at(1).name, "singbox");
  // Unlike xray's absolute server path, singbox gets the relative tun.json, resolved against the
  // working folder checked next.
  EXPECT_EQ(runs.at(1).args, (strings{"run", "-c", "tun.json"}));
  EXPECT_EQ(runs.at(1).cwd, fs::current_path().string());
  // singbox's success result is logged in its three-line form, which arrives as three log lines.
  EXPECT_EQ(new_lines(),
            (strings{"Starting example.org", "START: Clash IS null", "Run Xray: example.org",
                     "SPAWNED", "START: TUN IS true", "Enable TUN", "SPAWNED",
                     "START: TUN result: Ok(", "    (),", ")"}));
  EXPECT_TRUE(has_child(cores::XRAY_PROCESS));
  EXPECT_TRUE(has_child(cores::SING_BOX_PROCESS));
}

TEST_F(core_commands, starting_twice_leaves_two_cores_and_stop_kills_only_the_second) {
  settings("{}");
  EXPECT_EQ(invoke("start", {{"server", "one.example"}}).value, true);
  EXPECT_EQ(invoke("start", {{"server", "two.example"}}).value, true);
  auto runs = cores().wait_for(2);
  // The two record themselves in whichever order they get to it.
  if (runs.at(0).args.back() != servers_file("one.example.json")) {
    std::swap(runs.at(0), runs.at(1));
  }
  // Each start replaces the child held in XRAY_PROCESS, so stop reaches only the second core.
  EXPECT_EQ(invoke("stop").value, nullptr);
  EXPECT_TRUE(testing::process_gone(runs.at(1).pid));
  EXPECT_TRUE(testing::process_running(runs.at(0).pid)) << "the first is out of reach";
  EXPECT_FALSE(has_child(cores::XRAY_PROCESS));
}

TEST_F(core_commands, stopping_a_core_that_ended_by_itself_writes_no_error) {
  settings("{}");
  EXPECT_EQ(invoke("start", {{"server", "example.org"}}).value, true);
  const auto run = cores().wait_for(1).at(0);
  testing::kill_process(run.pid);
  ASSERT_TRUE(testing::eventually([&] { return testing::process_gone(run.pid); }));
  // Drains the lines written while the core ended, so the comparison below holds only stop's
  // lines.
  new_log_lines();
  EXPECT_EQ(invoke("stop").value, nullptr);
  EXPECT_EQ(new_lines(), (strings{"Stopping", "Stopping xray"}));
  EXPECT_FALSE(has_child(cores::XRAY_PROCESS));
}

TEST_F(core_commands, a_server_text_that_names_no_file_in_the_folder_starts_nothing) {
  struct row {
    const char* name;
    std::string server;
    const char* logged;
  };
  // Each server text holds a slash, backslash, colon or NUL; the log shows the NUL escaped, while
  // the error answer carries the raw text.
  const std::vector<row> rows = {
      {"a backslash", "..\\x", "..\\x"},
      {"a slash", "a/b", "a/b"},
      {"a colon", "c:d", "c:d"},
      {"a NUL character", std::string("e\0f", 3), "e\\x00f"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    settings(R"({"is_tun":true})");
    const auto answer = invoke("start", {{"server", r.server}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, "ERROR: Invalid server name: " + r.server);
    // The name is rejected after the Clash line and before any xray line, so nothing is spawned
    // even with is_tun set.
    EXPECT_EQ(new_lines(), (strings{"Starting " + std::string(r.logged), "START: Clash IS null"}));
  }
  // Checked once after all rows, since no row may record a run.
  EXPECT_TRUE(cores().runs().empty());
  EXPECT_FALSE(has_child(cores::XRAY_PROCESS));
  EXPECT_FALSE(has_child(cores::SING_BOX_PROCESS));
}

TEST_F(core_commands, stop_in_tun_mode_stops_xray_and_singbox) {
  settings(R"({"is_tun":true})");
  EXPECT_EQ(invoke("start", {{"server", "example.org"}}).value, true);
  const auto runs = cores().wait_for(2);
  new_log_lines();
  EXPECT_EQ(invoke("stop").value, nullptr);
  EXPECT_EQ(new_lines(), (strings{"Stopping", "Stopping xray", "STOP TUN: TUN is true",
                                  "Disable TUN", "Stopped: TUN"}));
  for (const auto& run : runs) {
    EXPECT_TRUE(testing::process_gone(run.pid)) << run.name;
  }
  EXPECT_FALSE(has_child(cores::SING_BOX_PROCESS));
}

TEST_F(core_commands, stop_with_nothing_recorded_logs_its_steps_and_answers_null) {
  settings(R"({"is_tun":true})");
  EXPECT_EQ(invoke("stop").value, nullptr);
  EXPECT_EQ(new_lines(), (strings{"Stopping", "Stopping xray", "STOP TUN: TUN is true",
                                  "Disable TUN", "Stopped: TUN"}));
  settings(R"({"is_tun":"true"})");
  EXPECT_EQ(invoke("stop").value, nullptr);
  EXPECT_EQ(new_lines(), (strings{"Stopping", "Stopping xray"}));
}

TEST_F(core_commands, stop_in_clash_mode_stops_mihomo_before_xray) {
  // mihomo is started directly under the CLASH_PROCESS lock, because start in Clash mode without a
  // subscription fails, as the last test shows.
  platform::block_on([]() -> boost::asio::awaitable<void> {
    auto held = co_await cores::CLASH_PROCESS.lock();
    EXPECT_TRUE(clash::start_mihomo(*held));
  }());
  const auto run = cores().wait_for(1).at(0);
  EXPECT_EQ(run.name, "mihomo");
  // mihomo is given clash.yaml in the data folder through -f.
  EXPECT_EQ(run.args, (strings{"-f", (data_dir() / "clash.yaml").string()}));

  settings(R"({"is_clash":true})");
  EXPECT_EQ(invoke("stop").value, nullptr);
  // In Clash mode stop logs Stop Clash before Stopping xray, and ends mihomo.
  EXPECT_EQ(new_lines(), (strings{"Stopping", "Stop Clash", "Stopping xray"}));
  EXPECT_TRUE(testing::process_gone(run.pid));
  EXPECT_FALSE(has_child(cores::CLASH_PROCESS));
}

TEST_F(core_commands, start_in_clash_mode_without_a_subscription_starts_nothing) {
  settings(R"({"is_clash":true,"is_tun":true})");
  const auto answer = invoke("start", {{"server", "example.org"}});
  EXPECT_FALSE(answer.ok);
  // The failure comes right after Add Clash config, before xray or singbox run, so no run is
  // recorded despite is_tun.
  EXPECT_EQ(answer.value, "ERROR: sub is not a text");
  EXPECT_EQ(new_lines(),
            (strings{"Starting example.org", "START: Clash IS true", "Add Clash config"}));
  EXPECT_TRUE(cores().runs().empty());
}

}  // namespace
}  // namespace nimbra::commands
