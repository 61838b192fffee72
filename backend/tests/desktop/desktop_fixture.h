#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "shell/desktop_app.h"
#include "support/test_support.h"

namespace nimbra::testing {

// The program's own shell configuration (tray, handlers, command table, set-up hook, settings)
// built for real on the display, with the test page and a link opener that records. The test
// thread drives the event loop. Besides the command table the page may call "echo_from_worker",
// which answers {"text"} from a thread of its own after {"delay_ms"}. Every call's name is
// recorded.
class desktop_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the event loop until `done` holds or `limit` passes; returns whether it held.
  bool run_until(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(60));
  void run_for(std::chrono::milliseconds time);

  // Runs `body` as an async function in the window's page and returns its JSON result.
  nlohmann::json page_script(const std::string& label, const std::string& body);

  // Returns the toplevel windows whose title is `title`.
  std::vector<GtkWindow*> windows_titled(const std::string& title) const;

  // Whether a tray host owns the tray selection of the screen (_NET_SYSTEM_TRAY_S<n>), for the
  // failure message of a wait for the tray icon: it tells a missing host from an unshown icon.
  static std::string tray_host_presence();

  std::unique_ptr<temp_dir> root_;
  std::filesystem::path data_dir_;
  std::unique_ptr<shell::desktop_app> app_;
  std::vector<std::string> opened_links_;
  std::vector<std::string> invoked_;  // the name of every call that reached the command table
  std::vector<std::thread> workers_;
};

}  // namespace nimbra::testing
