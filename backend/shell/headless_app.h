#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "commands/app_handle.h"
#include "platform/expected.h"

namespace nimbra::shell {

// An application without windows, for the tools and tests that run the back end alone.
class headless_app final : public commands::app_handle {
 public:
  // `base` stands in for the per-user data folder when given (tests on systems where the
  // folder cannot be redirected through the environment).
  explicit headless_app(std::string identifier, std::filesystem::path base = {})
      : identifier_(std::move(identifier)), base_(std::move(base)) {}

  std::string identifier() const override { return identifier_; }
  expected<std::filesystem::path> app_data_dir() const override;
  expected<void> create_window(const commands::window_options& wanted) override;
  std::shared_ptr<commands::window_handle> get_window(const std::string&) override {
    return nullptr;
  }
  bool tray_icon_shown() const override { return false; }

 private:
  std::string identifier_;
  std::filesystem::path base_;
};

}  // namespace nimbra::shell
