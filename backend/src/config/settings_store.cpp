#include "config/settings_store.h"

#include <regex>

#include "config/config_text_mask.h"
#include "config/default_config.h"
#include "config/settings_files.h"
#include "platform/log.h"
#include "utils/utf8.h"

namespace nimbra::config {
namespace {

std::filesystem::path backup_path(const std::filesystem::path& path) {
  std::filesystem::path backup = path;
  backup += ".bak";
  return backup;
}

// Keeps the bytes of a settings file that is about to be replaced although it holds something the
// program cannot use, so that a hand-edited or damaged file is never simply lost.
void keep_unusable_file(const std::filesystem::path& path, const std::string& bytes) {
  if (bytes.empty()) {
    return;
  }
  const auto backup = backup_path(path);
  if (current_settings_files().replace(backup, bytes)) {
    log::info(log_target, "Kept the unusable config file as " + backup.string());
  }
}

// Turns the JSON reader's message into "<reason> at line L column C".
std::string parse_error_text(const nlohmann::json::parse_error& e) {
  static const std::regex shape(R"(parse error at line (\d+), column (\d+): (.*))");
  std::smatch m;
  const std::string what = e.what();
  if (std::regex_search(what, m, shape)) {
    return m[3].str() + " at line " + m[1].str() + " column " + m[2].str();
  }
  return what + " at line 1 column " + std::to_string(e.byte);
}

// Reads the file's text, writing the default text in place of a missing or unreadable file.
expected<std::string> read_or_write_default(const std::filesystem::path& path) {
  auto& files = current_settings_files();
  auto bytes = files.read(path);
  if (bytes && utils::is_valid_utf8(*bytes)) {
    return std::move(*bytes);
  }
  if (bytes) {
    keep_unusable_file(path, *bytes);
  }
  auto written = files.replace(path, default_config_written);
  if (!written) {
    if (written.error().at == replace_failure::step::create) {
      return unexpected(std::move(written.error().description));
    }
    log::error(log_target,
               "Could not write default config into config: " + written.error().description);
  } else {
    log::info(log_target, "Wrote all to config file");
  }
  return std::string(default_config_loaded);
}

}  // namespace

config_path_holder& CONFIG_PATH() {
  static config_path_holder holder;
  return holder;
}

void set_config_path(std::filesystem::path path) {
  auto& holder = CONFIG_PATH();
  std::lock_guard lock(holder.lock);
  holder.path = std::move(path);
}

expected<nlohmann::json> load_config() {
  auto& holder = CONFIG_PATH();
  std::lock_guard lock(holder.lock);
  log::info(log_target, "Reading " + holder.path.string());
  auto text = read_or_write_default(holder.path);
  if (!text) {
    return unexpected(std::move(text).error());
  }
  log::info(log_target, "CONFIG: " + mask_settings_text(*text));
  try {
    auto document = nlohmann::json::parse(*text);
    log::info(log_target, "Successfully read config");
    return document;
  } catch (const nlohmann::json::parse_error& e) {
    log::error(log_target, "Could not parse config: " + parse_error_text(e));
    return nlohmann::json();
  }
}

void save_config(std::string text) {
  auto& holder = CONFIG_PATH();
  {
    std::lock_guard lock(holder.lock);
    log::info(log_target, "Writing " + holder.path.string());
  }
  std::lock_guard lock(holder.lock);
  auto& files = current_settings_files();
  if (auto old = files.read(holder.path);
      old && !(utils::is_valid_utf8(*old) && nlohmann::json::accept(*old))) {
    keep_unusable_file(holder.path, *old);
  }
  if (auto written = files.replace(holder.path, text); !written) {
    log::error(log_target, "Could not write to config: " + written.error().description);
  } else {
    log::info(log_target, "Successfully wrote to config");
  }
}

}  // namespace nimbra::config
