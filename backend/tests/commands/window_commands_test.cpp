/*
 * Tests open_settings, run to completion with platform::block_on, against a fake application that
 * records every window_options it is asked for and can fail creation with a set text, and a fake
 * window whose show can fail. A creation that succeeds answers success. A creation refused because
 * the label is taken falls back to showing the window fetched under the label settings. Each case
 * also compares the log lines it writes, and a last case calls the command by name through invoke
 * on the headless started_app.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/window_commands.h"
#include "platform/async_runtime.h"
#include "support/test_support.h"

namespace nimbra::commands {
namespace {

// A window whose show() fails with the given text, or succeeds.
class fake_window final : public commands::window_handle {
 public:
  explicit fake_window(std::optional<std::string> show_failure)
      : show_failure_(std::move(show_failure)) {}
  std::string label() const override { return "settings"; }
  expected<void> show() override {
    ++shown;
    if (show_failure_) {
      return unexpected(*show_failure_);
    }
    return {};
  }
  expected<void> hide() override { return {}; }
  expected<void> minimize() override { return {}; }
  // Visibility follows the show count, so the window counts as visible once show was called, even
  // when that call failed.
  bool is_visible() const override { return shown > 0; }
  bool is_minimized() const override { return false; }
  int shown = 0;

 private:
  std::optional<std::string> show_failure_;
};

// An application whose window creation answers as told and records what it was asked.
class fake_app final : public commands::app_handle {
 public:
  std::string identifier() const override { return "com.nimbra.dev"; }
  expected<std::filesystem::path> app_data_dir() const override { return std::filesystem::path(); }
  // The request is recorded before the answer, so asked grows even when creation fails.
  expected<void> create_window(const commands::window_options& wanted) override {
    asked.push_back(wanted);
    if (create_failure) {
      return unexpected(*create_failure);
    }
    return {};
  }
  std::shared_ptr<commands::window_handle> get_window(const std::string& label) override {
    // Only the label settings finds a window, and only when one was set; any other label, or an
    // unset window, gives nullptr.
    return label == "settings" ? window : nullptr;
  }
  bool tray_icon_shown() const override { return false; }
  std::optional<std::string> create_failure;
  std::shared_ptr<fake_window> window;
  std::vector<commands::window_options> asked;
};

class open_settings_test : public testing::started_app {
 protected:
  expected<void> open(const std::shared_ptr<fake_app>& app) {
    // Drains the lines logged so far, so a test's next new_log_lines call holds only what this
    // open wrote.
    new_log_lines();
    return platform::block_on(open_settings(app));
  }
};

TEST_F(open_settings_test, asks_for_the_settings_window_and_answers_null) {
  auto app = std::make_shared<fake_app>();
  EXPECT_TRUE(open(app));
  ASSERT_EQ(app->asked.size(), 1u);
  const auto& wanted = app->asked[0];
  EXPECT_EQ(wanted.label, "settings");
  EXPECT_EQ(wanted.page, "settings");
  EXPECT_EQ(wanted.title, "Nimbra VPN - Settings");
  EXPECT_TRUE(wanted.centred);
  EXPECT_TRUE(wanted.resizable);
  EXPECT_FALSE(wanted.fullscreen);
  EXPECT_FALSE(wanted.size) << "the size is the shell's default";
  EXPECT_TRUE(new_log_lines().empty());
}

TEST_F(open_settings_test, a_window_that_exists_is_shown_again) {
  auto app = std::make_shared<fake_app>();
  // Creation is refused as when the label is already taken, so the existing window is shown once
  // and the answer is success with no log line.
  app->create_failure = "a window with the label settings already exists";
  app->window = std::make_shared<fake_window>(std::nullopt);
  EXPECT_TRUE(open(app));
  EXPECT_EQ(app->window->shown, 1);
  EXPECT_TRUE(new_log_lines().empty());
}

TEST_F(open_settings_test, failures_answer_their_texts) {
  auto app = std::make_shared<fake_app>();
  app->create_failure = "a window with the label settings already exists";
  app->window = std::make_shared<fake_window>("the window settings is gone");
  auto shown = open(app);
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error(), "Failed to Create Window: the window settings is gone");
  EXPECT_EQ(new_log_lines(),
            std::vector<std::string>{"Failed to Create Window: the window settings is gone"});

  // With no window to fetch, the fallback fails without writing a log line.
  app->window.reset();
  auto missing = open(app);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(new_log_lines().empty());

  // For this other creation failure the answer is a fixed text, while the logged line carries the
  // cause after it.
  app->create_failure = "no display";
  auto refused = open(app);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Failed to create Window");
  EXPECT_EQ(new_log_lines(), std::vector<std::string>{"Failed to Create Window no display"});
}

TEST_F(open_settings_test, the_command_takes_the_application_and_no_json_member) {
  // Called by name, the command reaches the headless application's window creation, whose failure
  // gives the fixed answer text.
  EXPECT_EQ(invoke("open_settings", {{"app", 1}}).value,
            "Failed to create Window");  // the headless application has no display
}

}  // namespace
}  // namespace nimbra::commands
