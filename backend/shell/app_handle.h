#pragma once

#include <filesystem>
#include <string>

#include "platform/expected.h"

namespace nimbra::shell {

// What a new window is made of: its label, the page it shows (a path inside the page files), its
// title and options.
struct window_spec {
  std::string label;
  std::string page;
  std::string title;
  bool centred = false;
  bool resizable = true;
  bool fullscreen = false;
};

// The application as the back end sees it: the path resolver and the windows.
class app_handle {
 public:
  virtual ~app_handle() = default;

  // Returns the bundle identifier of the compiled application settings.
  virtual std::string identifier() const = 0;

  // Returns the per-user application-data folder joined with the bundle identifier.
  virtual expected<std::filesystem::path> app_data_dir() const = 0;

  // Creates a window at run time; a label already in use fails with a text containing "exists".
  virtual expected<void> create_window(const window_spec& spec) = 0;

  // Shows the window with this label; returns false when there is none.
  virtual bool show_window(const std::string& label) = 0;
};

// An application without windows, for the tools and tests that run the back end alone.
class headless_app final : public app_handle {
 public:
  // `base` stands in for the per-user data folder when given (tests on systems where the
  // folder cannot be redirected through the environment).
  explicit headless_app(std::string identifier, std::filesystem::path base = {})
      : identifier_(std::move(identifier)), base_(std::move(base)) {}

  std::string identifier() const override { return identifier_; }
  expected<std::filesystem::path> app_data_dir() const override;
  expected<void> create_window(const window_spec& spec) override;
  bool show_window(const std::string&) override { return false; }

 private:
  std::string identifier_;
  std::filesystem::path base_;
};

}  // namespace nimbra::shell
