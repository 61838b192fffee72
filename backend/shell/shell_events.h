#pragma once

#include <memory>
#include <string>

#include "commands/app_handle.h"

namespace nimbra::shell {

// A click on the tray icon or on an item of its menu, or the loss of the icon: the tray host that
// showed it has gone away.
struct tray_event {
  enum class kind { left_click, right_click, double_click, menu_item, icon_lost };
  kind what = kind::left_click;
  std::string item_id;  // for menu_item: the item's id
};

// An event of one window. A close request can be vetoed; the window then stays, as it is.
class window_event {
 public:
  enum class kind { close_requested, focused, unfocused };

  window_event(kind what, std::shared_ptr<commands::window_handle> window)
      : what_(what), window_(std::move(window)) {}

  kind what() const { return what_; }
  commands::window_handle& window() const { return *window_; }
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

 private:
  kind what_;
  std::shared_ptr<commands::window_handle> window_;
  bool close_prevented_ = false;
};

// An event of the shell's run loop. exit comes last: the loop has ended and the process is about
// to end.
struct run_event {
  enum class kind { ready, exit_requested, window_event, exit };
  kind what = kind::ready;
};

}  // namespace nimbra::shell
