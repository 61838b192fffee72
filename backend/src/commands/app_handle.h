#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/expected.h"

namespace nimbra::commands {

// A width and a height in logical pixels.
struct window_size {
  int width = 0;
  int height = 0;
};

// The options a new window is made with: its label, the page it shows (a path inside the page
// files; the page "index.html" is shown at the origin's root), its title and its geometry. Unset
// sizes are the shell's defaults.
struct window_options {
  std::string label;
  std::string page;
  std::string title;
  bool centred = false;
  bool resizable = true;
  bool fullscreen = false;
  bool visible = true;
  std::optional<window_size> size;
  std::optional<window_size> min_size;
  std::optional<window_size> max_size;
};

// One window of the application. Its operations may be called from any thread; the shell carries
// them out on its event-loop thread.
class window_handle {
 public:
  virtual ~window_handle() = default;

  virtual std::string label() const = 0;
  // Shows the window and brings it to the front; fails when the shell cannot.
  virtual expected<void> show() = 0;
  // Hides the window; it keeps its page and state.
  virtual expected<void> hide() = 0;
  // Asks the desktop to minimise the window; it stays open with its page and state.
  virtual expected<void> minimize() = 0;
  // Returns whether the window is shown or minimised, as opposed to hidden.
  virtual bool is_visible() const = 0;
  // Returns whether the desktop shows the window minimised.
  virtual bool is_minimized() const = 0;
};

// The application as the back end sees it: the path resolver and the windows. The shell
// implements it; the commands, the start-up job and the handlers call it.
class app_handle {
 public:
  virtual ~app_handle() = default;

  // Returns the bundle identifier of the compiled application settings.
  virtual std::string identifier() const = 0;

  // Returns the per-user application-data folder joined with the bundle identifier.
  virtual expected<std::filesystem::path> app_data_dir() const = 0;

  // Creates and shows a window at run time; a label already in use fails with a text containing
  // "exists".
  virtual expected<void> create_window(const window_options& wanted) = 0;

  // Returns the window with this label, or nullptr when there is none.
  virtual std::shared_ptr<window_handle> get_window(const std::string& label) = 0;

  // Returns whether a tray host shows the tray icon now, so that a hidden window can be shown
  // again from it.
  virtual bool tray_icon_shown() const = 0;
};

}  // namespace nimbra::commands
