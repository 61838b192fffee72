/*
 * Gives the windowless application its data folder and refuses every window request.
 */
#include "shell/headless_app.h"

#include "platform/app_data_dir.h"

namespace nimbra::shell {

expected<std::filesystem::path> headless_app::app_data_dir() const {
  // A given base takes precedence: base "/tmp/t" and identifier "app" give "/tmp/t/app".
  if (!base_.empty()) {
    return base_ / identifier_;
  }
  auto base = platform::app_data_base_dir();
  if (!base) {
    return base;
  }
  return *base / identifier_;
}

expected<void> headless_app::create_window(const commands::window_options& wanted) {
  // Always fails, naming the requested label.
  return unexpected("no window \"" + wanted.label + "\" can be made without a display");
}

}  // namespace nimbra::shell
