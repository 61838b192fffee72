// The folders and files that hold the user's secrets are closed to other accounts (POSIX modes).
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clash/clash_config.h"
#include "support/https_test_server.h"
#include "support/test_support.h"

namespace nimbra::main {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reason printed when a test is skipped on Windows.
constexpr std::string_view no_modes = "needs POSIX file modes, which Windows lacks";

// Starts the program under a umask that closes nothing, so that every mode seen is the program's.
class private_files : public testing::started_app {
 protected:
  void SetUp() override {
#ifndef _WIN32
    // The mask is cleared before started_app::SetUp so folders made during start-up are covered,
    // and the old mask is saved for TearDown.
    earlier_umask_ = ::umask(0);
#endif
    started_app::SetUp();
  }
  void TearDown() override {
    // The base teardown runs first; then the process-wide umask is put back for later tests in the
    // same process.
    started_app::TearDown();
#ifndef _WIN32
    ::umask(earlier_umask_);
#endif
  }

  fs::path state_dir() const {
    // The state folder is root_/state/<app identifier>; its parent is the state home checked in
    // the rows below.
    return root_->path() / "state" / "com.nimbra.dev";
  }

 private:
#ifndef _WIN32
  mode_t earlier_umask_ = 0;
#endif
};

TEST_F(private_files, folders_made_are_the_owners_alone_and_every_saved_file_is_as_well) {
#ifdef _WIN32
  GTEST_SKIP() << no_modes;
#else
  // The first add_server makes the first save of the settings and writes one server file, both
  // expected at 0600.
  ASSERT_TRUE(invoke("add_server", {{"s", "trojan://pass-a@a.example:443?security=tls#A"}}).ok);
  EXPECT_EQ(testing::mode_text(config_file()), "0600")
      << "the settings as their first save made them";
  // set_proxy runs before the rows are checked, so the files in the state folder exist by then.
  ASSERT_TRUE(invoke("set_proxy").ok);
  testing::https_test_server server;
  server.trust();
  server.serve_file("clash", "proxy-groups:\n- type: load-balance\n");
  // Pointing sub at the local HTTPS server lets add_clash_config produce clash.yaml, whose mode is
  // then checked.
  auto settings = json::parse(testing::read_file(config_file()));
  settings["sub"] = server.url("/files/clash");
  // Written in place: the file keeps the mode of the program's save.
  testing::write_file(config_file(), settings.dump());
  ASSERT_TRUE(clash::add_clash_config(data_dir() / "clash.yaml"));

  struct row {
    const char* name;
    fs::path path;
    std::string mode;
  };
  // The two homes did not exist before start-up, so a 0700 mode on them shows the program made
  // them closed.
  std::vector<row> rows = {
      {"the data home, missing before", data_dir().parent_path(), "0700"},
      {"the data folder", data_dir(), "0700"},
      {"the servers folder", data_dir() / "servers", "0700"},
      {"the state home, missing before", state_dir().parent_path(), "0700"},
      {"the state folder", state_dir(), "0700"},
      {"clash.yaml", data_dir() / "clash.yaml", "0600"},
      {"the registry stand-in", state_dir() / "registry.json", "0600"},
      {"the WinINet stand-in's log", state_dir() / "wininet.log", "0600"},
      {"the log file", log_file(), "0600"},
  };
  // The server file's name is read from the folder rather than built here; exactly one file must
  // exist.
  const auto servers = testing::entries_of(data_dir() / "servers");
  ASSERT_EQ(servers.size(), 1u);
  rows.push_back({"the server file", data_dir() / "servers" / servers.front(), "0600"});
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(testing::mode_text(r.path), r.mode) << r.path;
  }
#endif
}

TEST_F(private_files, a_save_never_leaves_the_settings_more_open_than_before) {
#ifdef _WIN32
  GTEST_SKIP() << no_modes;
#else
  struct row {
    const char* name;
    unsigned before;
    std::string after;
  };
  // Each mode is set on the existing file before a save. Every wider mode ends at 0600 (0644
  // becomes 0600), while a stricter 0400 stays 0400 and the save still succeeds.
  const std::vector<row> rows = {
      {"closed by the user", 0600, "0600"},    {"left open by an earlier version", 0644, "0600"},
      {"shared with the group", 0640, "0600"}, {"open to everyone", 0777, "0600"},
      {"made read-only", 0400, "0400"},
  };
  // The test makes the file itself, so its starting mode is never one from a program save.
  testing::write_file(config_file(), "{}");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    fs::permissions(config_file(), static_cast<fs::perms>(r.before));
    // enable_tun forces a save with is_tun true; disable_tun resets it so every row starts from
    // the same content.
    ASSERT_TRUE(invoke("enable_tun").ok);
    EXPECT_EQ(json::parse(testing::read_file(config_file()))["is_tun"], true);
    EXPECT_EQ(testing::mode_text(config_file()), r.after);
    ASSERT_TRUE(invoke("disable_tun").ok);
  }
#endif
}

}  // namespace
}  // namespace nimbra::main
