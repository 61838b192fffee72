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

// Reads the whole settings document anew. A missing or unreadable file is replaced by the default
// text first; a text that does not parse reads as null. Fails only when the file can be neither
// read nor created, with the system's description.
expected<nlohmann::json> load_config();

// Replaces the settings file with `text`. A failed write is logged, never reported.
void save_config(std::string text);

}  // namespace nimbra::config
