/*
 * Drives the running app's main window through the desktop_test fixture, checking its size limits
 * under GTK resizes, the host page it serves on every route, and the tray events that hide and
 * show it. page_script runs script in the named window and returns its JSON result, so page state
 * is compared directly with JSON values. Resizes are followed by run_until, which polls until the
 * page reports the wanted size, and the close request by a fixed run_for wait. The tray tests also
 * read the installed log file to see which events were logged.
 */
#include <algorithm>

#include "desktop_fixture.h"
#include "platform/log.h"

namespace nimbra::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Adds two helpers: one reads the main page's inner size, and one resizes the first window with
// the app's title and waits for a given result.
class main_window : public desktop_test {
 protected:
  // Returns [innerWidth, innerHeight] as a JSON array, so it compares directly with the expected
  // pairs.
  json inner_size() {
    return page_script("main", "return [window.innerWidth, window.innerHeight];");
  }

  // Asks GTK for width x height, then polls until the page reports `expected`. It returns false if
  // run_until gives up first. The request and the result differ when a limit clamps it, e.g.
  // 200x1000 settles at 350x750.
  bool resized_to(int width, int height, const json& expected) {
    gtk_window_resize(windows_titled("Nimbra VPN").at(0), width, height);
    return run_until([&] { return inner_size() == expected; });
  }
};

TEST_F(main_window, has_its_title_size_and_size_limits) {
  ASSERT_EQ(windows_titled("Nimbra VPN").size(), 1u);
  EXPECT_EQ(inner_size(), json({350, 650}));
  // The width stays 350 whatever is asked, and the height is held between 600 and 750: 1000 clamps
  // to 750, 100 clamps to 600, and 700 lies inside the range and is kept.
  EXPECT_TRUE(resized_to(200, 1000, {350, 750})) << inner_size();
  EXPECT_TRUE(resized_to(900, 100, {350, 600})) << inner_size();
  EXPECT_TRUE(resized_to(350, 700, {350, 700})) << inner_size();
}

TEST_F(main_window, serves_the_host_page_for_every_route) {
  EXPECT_EQ(page_script("main", "return location.href;"), "nimbra://localhost/");
  EXPECT_EQ(page_script("main", "return document.getElementById('route').textContent;"), "route /");
  // Every route, index.html included, must answer the same host page with status 200 and an HTML
  // type; the page is recognised by its data-host-page marker.
  const json hosts = page_script("main", R"(
      const pages = [];
      for (const path of ['/', '/home', '/settings', '/index.html']) {
        const answer = await fetch(path);
        pages.push([answer.status, answer.headers.get('content-type'),
                    (await answer.text()).includes('data-host-page="nimbra-test-page"')]);
      }
      return pages;)");
  for (const auto& page : hosts) {
    EXPECT_EQ(page, json({200, "text/html", true}));
  }
  EXPECT_EQ(
      page_script("main",
                  "return (await fetch('/assets/test-page.css')).headers.get('content-type');"),
      "text/css");
  EXPECT_EQ(page_script("main", "return window.isSecureContext;"), true);
}

TEST_F(main_window, closing_hides_it_and_the_tray_shows_it_again) {
  auto window = app_->handle()->get_window("main");
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->is_visible());
  ASSERT_TRUE(run_until([this] { return app_->handle()->tray_icon_shown(); }))
      << "the tray host shows the icon; " << tray_host_presence();

  // The fixed 50 ms wait gives the hide time to happen before the check. The window still being
  // listed afterwards shows that the close became a hide.
  app_->request_close("main");
  run_for(50ms);
  EXPECT_FALSE(window->is_visible());
  EXPECT_EQ(windows_titled("Nimbra VPN").size(), 1u) << "the close was not vetoed";

  // A left click shows the window; each 'hideshow' menu item then toggles it.
  app_->emit_tray_event({shell::tray_event::kind::left_click, {}});
  EXPECT_TRUE(window->is_visible());

  app_->emit_tray_event({shell::tray_event::kind::menu_item, "hideshow"});
  EXPECT_FALSE(window->is_visible());
  app_->emit_tray_event({shell::tray_event::kind::menu_item, "hideshow"});
  EXPECT_TRUE(window->is_visible());
  EXPECT_EQ(page_script("main", "return document.getElementById('route').textContent;"), "route /")
      << "hiding kept the page";
}

TEST_F(main_window, a_right_click_a_double_click_and_other_items_toggle_nothing) {
  auto window = app_->handle()->get_window("main");
  app_->emit_tray_event({shell::tray_event::kind::right_click, {}});
  app_->emit_tray_event({shell::tray_event::kind::double_click, {}});
  app_->emit_tray_event({shell::tray_event::kind::menu_item, "other"});
  EXPECT_TRUE(window->is_visible());
  // Only a left click logs this line, so a count of zero shows that none of the three events above
  // was taken as one.
  const auto log = log_messages(log::installed_file());
  EXPECT_EQ(std::count(log.begin(), log.end(), "Left click on tray"), 0);
}

TEST_F(main_window, the_tray_logs_what_it_does) {
  app_->emit_tray_event({shell::tray_event::kind::left_click, {}});
  app_->emit_tray_event({shell::tray_event::kind::menu_item, "hideshow"});
  const auto log = log_messages(log::installed_file());
  // The two tray actions must be the last two log lines, in the order they were emitted.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "Left click on tray");
  EXPECT_EQ(log.back(), "Hide from tray");
}

}  // namespace
}  // namespace nimbra::testing
