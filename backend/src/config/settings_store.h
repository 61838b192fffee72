#pragma once

#include <filesystem>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/expected.h"

namespace nimbra::config {

inline constexpr std::string_view log_target = "nimbra::config";

// The path of the settings document, behind a blocking mutex that is held for one load or one
// write, never across a command's read-change-save.
struct config_path_holder {
  std::mutex lock;
  std::filesystem::path path;
};
config_path_holder& CONFIG_PATH();

// Keeps its own copy of `path` as the settings document's path.
void set_config_path(std::filesystem::path path);

// Reads the whole settings document anew. A missing file gets the default text; an unreadable one
// (or one that is not UTF-8) is kept aside under a free backup name first. A text that does not
// parse reads as null. Fails, with the system's description, when the file can be neither read
// nor kept aside, when it cannot be created, or when a folder bears its name.
expected<nlohmann::json> load_config();

// Replaces the settings file with `text`, keeping an old file that does not parse aside first. A
// failed write or backup is logged, never reported.
void save_config(std::string text);

}  // namespace nimbra::config
