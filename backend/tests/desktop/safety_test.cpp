/*
 * Checks the main web view's navigation and window rules: navigations to other origins and new
 * windows are refused, and a _blank link reaches the link opener only when its address matches the
 * shell's pattern. alert shows a message box without blocking the page. Refusals are detected by
 * text the shell writes on standard error. error_output captures that text by pointing the
 * descriptor at a temporary file for the fixture's lifetime and re-printing it on destruction.
 */
#include <unistd.h>

#include <array>
#include <cstdio>
#include <iostream>

#include "desktop_fixture.h"

namespace nimbra::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Keeps what the process writes on its standard error while it lives: the shell reports there
// each navigation and each link that it refuses, the sign that its decision was made.
class error_output {
 public:
  // cerr is flushed first so text buffered before the redirect still goes to the real stderr.
  // saved_ keeps a duplicate of the original descriptor to restore later.
  error_output() : file_(std::tmpfile()) {
    std::cerr.flush();
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(::fileno(file_), STDERR_FILENO);
  }
  ~error_output() {
    // The captured text is read before the file is closed and is then written to the restored
    // stderr, so nothing the shell wrote is lost from the test output.
    const std::string kept = text();
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    std::fclose(file_);
    std::cerr << kept;
  }
  error_output(const error_output&) = delete;
  error_output& operator=(const error_output&) = delete;

  bool holds(const std::string& wanted) const { return text().find(wanted) != std::string::npos; }

 private:
  std::string text() const {
    std::cerr.flush();
    std::string all;
    std::array<char, 4096> buffer{};
    ssize_t got = 0;
    // pread reads from offset all.size() without moving the shared file position that stderr
    // writes through. The loop ends on end of file (0) or error (-1).
    while ((got = ::pread(::fileno(file_), buffer.data(), buffer.size(),
                          static_cast<off_t>(all.size()))) > 0) {
      all.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return all;
  }

  std::FILE* file_;
  int saved_ = -1;
};

class web_view_safety : public desktop_test {
 protected:
  // The link is appended and clicked like a user's, so the shell decides on a real click with that
  // target, and it is removed afterwards.
  void click_link(const std::string& address, const std::string& target) {
    page_script("main", "const a = document.createElement('a'); a.href = " + json(address).dump() +
                            "; a.target = " + json(target).dump() +
                            "; a.textContent = 'link'; document.body.append(a); a.click(); "
                            "a.remove(); return null;");
  }

  // Waits until the shell reports that it refused `what`.
  bool refused(const std::string& what) {
    return run_until([&] { return errors_.holds(what + " refused"); });
  }

  // As a member it is constructed before gtest calls SetUp, so the app's output from start-up on
  // is captured too.
  error_output errors_;
};

TEST_F(web_view_safety, navigation_to_another_origin_is_refused) {
  for (const std::string address : {"https://example.org/", "nimbra://elsewhere/"}) {
    page_script("main", "window.location.href = " + json(address).dump() + "; return null;");
    EXPECT_TRUE(refused("navigation to " + address)) << address;
    EXPECT_EQ(page_script("main", "return location.href;"), "nimbra://localhost/");
  }
  // pushState changes the path without a navigation, so same-origin history updates still work.
  page_script("main", "history.pushState({}, '', '/home'); return null;");
  EXPECT_EQ(page_script("main", "return location.pathname;"), "/home");
}

TEST_F(web_view_safety, new_windows_are_refused) {
  // window.open returns null for an external and a same-origin address alike, and neither is
  // handed to the link opener.
  EXPECT_EQ(page_script("main", "return window.open('https://example.org/') === null;"), true);
  EXPECT_EQ(page_script("main", "return window.open('/home') === null;"), true);
  run_for(200ms);
  EXPECT_TRUE(opened_links_.empty());
}

TEST_F(web_view_safety, a_blank_link_is_opened_outside_only_when_it_matches_the_pattern) {
  for (const std::string address :
       {"tel:+123456", "https://-bad.example.org/", "mailto:.x@example.org"}) {
    click_link(address, "_blank");
    EXPECT_TRUE(refused("link " + address)) << address;
  }
  EXPECT_TRUE(opened_links_.empty());

  // An empty target makes the click a navigation in the view itself, which is refused like any
  // other cross-origin one.
  click_link("https://example.org/help", "");  // not "_blank": a navigation, refused
  EXPECT_TRUE(refused("navigation to https://example.org/help"));
  EXPECT_TRUE(opened_links_.empty());
  EXPECT_EQ(page_script("main", "return location.href;"), "nimbra://localhost/");

  const std::vector<std::string> opened = {"https://example.org/help", "mailto:support@example.org",
                                           "tel:123456"};
  for (std::size_t i = 0; i < opened.size(); ++i) {
    click_link(opened[i], "_blank");
    // Each link is awaited until the count exceeds i, so opened_links_ keeps click order and can
    // be compared whole.
    EXPECT_TRUE(run_until([&] { return opened_links_.size() > i; })) << opened[i];
  }
  EXPECT_EQ(opened_links_, opened);
}

TEST_F(web_view_safety, alert_shows_a_message_box_the_page_does_not_wait_for) {
  // The script returning 'went on' shows alert did not block it while the dialog is up.
  EXPECT_EQ(page_script("main", "alert('Subscription saved successfully'); return 'went on';"),
            "went on");
  auto shown_text = [] {
    std::string found;
    GList* all = gtk_window_list_toplevels();
    for (GList* it = all; it != nullptr; it = it->next) {
      // If several visible message dialogs exist, the last one listed sets found.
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
  const bool shown = run_until([&] { return shown_text() == "Subscription saved successfully"; });
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace nimbra::testing
