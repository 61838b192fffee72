/*
 * Checks that the settings window is a single, reused window: opening it twice keeps one window
 * and its page state, closing it only hides it, and the tray's left click leaves it alone.
 * Creating another window under a label already in use fails.
 */
#include "desktop_fixture.h"

namespace nimbra::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class settings_window : public desktop_test {
 protected:
  json open_settings() {
    return page_script("main", "return await window.__NIMBRA__.invoke('open_settings', {app: 1});");
  }
};

TEST_F(settings_window, open_settings_twice_creates_the_window_once) {
  EXPECT_EQ(open_settings(), nullptr);
  ASSERT_TRUE(run_until([this] { return app_->page_loaded("settings"); }));
  ASSERT_EQ(windows_titled("Nimbra VPN - Settings").size(), 1u);
  EXPECT_EQ(page_script("settings",
                        "return [location.href, document.getElementById('route').textContent];"),
            json({"nimbra://localhost/settings", "route /settings"}));
  EXPECT_EQ(page_script("settings", "return await window.__NIMBRA__.invoke('is_supported');"),
            true);

  // The mark stays in the page after closing and reopening, which shows the same page was shown
  // again rather than reloaded.
  page_script("settings", "document.getElementById('answers').textContent = 'kept'; return null;");
  // The close only hides the window, so the handle taken afterwards still refers to it when it is
  // shown again.
  app_->request_close("settings");
  run_for(50ms);
  auto window = app_->handle()->get_window("settings");
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->is_visible());
  EXPECT_TRUE(app_->handle()->get_window("main")->is_visible())
      << "closing the settings window does not touch the main one";

  EXPECT_EQ(open_settings(), nullptr);
  EXPECT_TRUE(window->is_visible());
  EXPECT_EQ(windows_titled("Nimbra VPN - Settings").size(), 1u);
  EXPECT_EQ(page_script("settings", "return document.getElementById('answers').textContent;"),
            "kept");

  // A left click on the tray acts on the main window only, so the settings window's visibility is
  // unchanged.
  app_->emit_tray_event({shell::tray_event::kind::left_click, {}});
  EXPECT_TRUE(window->is_visible()) << "the tray toggles the main window alone";
}

TEST_F(settings_window, a_label_in_use_is_refused_with_exists) {
  commands::window_options wanted;
  wanted.label = "main";
  wanted.page = "index.html";
  // The label "main" is already in use, so creation fails and the error text contains "exists".
  auto made = app_->handle()->create_window(wanted);
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().find("exists"), std::string::npos) << made.error();
}

}  // namespace
}  // namespace nimbra::testing
