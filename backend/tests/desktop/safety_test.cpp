#include "desktop_fixture.h"

namespace nimbra::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class web_view_safety : public desktop_test {
 protected:
  void click_link(const std::string& address, const std::string& target) {
    page_script("main", "const a = document.createElement('a'); a.href = " + json(address).dump() +
                            "; a.target = " + json(target).dump() +
                            "; a.textContent = 'link'; document.body.append(a); a.click(); "
                            "a.remove(); return null;");
    run_for(100ms);
  }
};

TEST_F(web_view_safety, navigation_to_another_origin_is_refused) {
  page_script("main", "window.location.href = 'https://example.org/'; return null;");
  run_for(300ms);
  EXPECT_EQ(page_script("main", "return location.href;"), "nimbra://localhost/");
  page_script("main", "window.location.href = 'nimbra://elsewhere/'; return null;");
  run_for(300ms);
  EXPECT_EQ(page_script("main", "return location.href;"), "nimbra://localhost/");
  page_script("main", "history.pushState({}, '', '/home'); return null;");
  EXPECT_EQ(page_script("main", "return location.pathname;"), "/home");
}

TEST_F(web_view_safety, new_windows_are_refused) {
  EXPECT_EQ(page_script("main", "return window.open('https://example.org/') === null;"), true);
  EXPECT_EQ(page_script("main", "return window.open('/home') === null;"), true);
  run_for(200ms);
  EXPECT_TRUE(opened_links_.empty());
}

TEST_F(web_view_safety, a_blank_link_is_opened_outside_only_when_it_matches_the_pattern) {
  click_link("tel:+123456", "_blank");
  click_link("https://-bad.example.org/", "_blank");
  click_link("mailto:.x@example.org", "_blank");
  EXPECT_TRUE(opened_links_.empty());

  click_link("https://example.org/help", "");  // not "_blank": a navigation, refused
  EXPECT_TRUE(opened_links_.empty());
  EXPECT_EQ(page_script("main", "return location.href;"), "nimbra://localhost/");

  click_link("https://example.org/help", "_blank");
  click_link("mailto:support@example.org", "_blank");
  click_link("tel:123456", "_blank");
  EXPECT_EQ(opened_links_, (std::vector<std::string>{"https://example.org/help",
                                                     "mailto:support@example.org", "tel:123456"}));
}

TEST_F(web_view_safety, alert_shows_a_message_box_the_page_does_not_wait_for) {
  EXPECT_EQ(page_script("main", "alert('Subscription saved successfully'); return 'went on';"),
            "went on");
  auto shown_text = [] {
    std::string found;
    GList* all = gtk_window_list_toplevels();
    for (GList* it = all; it != nullptr; it = it->next) {
      if (GTK_IS_MESSAGE_DIALOG(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data))) {
        gchar* text = nullptr;
        g_object_get(it->data, "text", &text, nullptr);
        found = text != nullptr ? text : "";
        g_free(text);
      }
    }
    g_list_free(all);
    return found;
  };
  const bool shown =
      run_until([&] { return shown_text() == "Subscription saved successfully"; }, 5s);
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace nimbra::testing
