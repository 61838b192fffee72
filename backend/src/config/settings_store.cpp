#include "config/settings_store.h"

#include <cerrno>
#include <system_error>

#include "config/default_config.h"
#include "config/settings_files.h"
#include "config/settings_text.h"
#include "text/log_line.h"
#include "text/utf8.h"

namespace nimbra::config {
namespace {

// A bound on the backups of one settings file, so that a folder full of them ends the search.
constexpr int max_backups = 10000;

// Returns config.json.bak for the first backup and config.json.<n>.bak for the later ones.
std::filesystem::path backup_path(const std::filesystem::path& path, int n) {
  std::filesystem::path backup = path;
  // Piece by piece: GCC 12 takes "." + a temporary string for an overlapping copy (-Wrestrict).
  if (n != 0) {
    backup += ".";
    backup += std::to_string(n);
  }
  backup += ".bak";
  return backup;
}

// Moves a settings file that the program cannot use to the first free backup name, so that a
// hand-edited, damaged or locked file is never simply lost and no earlier backup is replaced.
expected<void> keep_aside(const std::filesystem::path& path) {
  auto& files = current_settings_files();
  for (int n = 0; n < max_backups; ++n) {
    const auto backup = backup_path(path, n);
    auto moved = files.move_without_replacing(path, backup);
    if (moved) {
      log::info(log_target, "Kept the unusable config file as {}", log::path(backup));
      return {};
    }
    if (!moved.error().target_exists) {
      return unexpected(std::move(moved.error().description));
    }
  }
  return unexpected(std::generic_category().message(EEXIST));
}

// Keeps aside what a read found before the file is replaced: bytes the program cannot use (an
// empty file holds nothing to keep) or a file whose bytes could not be read. Fails, with the
// system's description, when such a file cannot be kept aside; nothing may replace it then.
expected<void> keep_before_replacing(const std::filesystem::path& path,
                                     const expected<std::string, read_failure>& read) {
  if (read) {
    return read->empty() ? expected<void>{} : keep_aside(path);
  }
  if (read.error().why != read_failure::reason::unreadable || keep_aside(path)) {
    return {};
  }
  return unexpected(read.error().description);
}

// Reads the file's text, writing the default text in place of a missing or unusable file.
expected<std::string> read_or_write_default(const std::filesystem::path& path) {
  auto& files = current_settings_files();
  auto bytes = files.read(path);
  if (bytes && text::is_valid_utf8(*bytes)) {
    return std::move(*bytes);
  }
  if (!bytes && bytes.error().why == read_failure::reason::folder) {
    return unexpected(std::move(bytes.error().description));
  }
  if (auto kept = keep_before_replacing(path, bytes); !kept) {
    return unexpected(std::move(kept.error()));
  }
  auto written = files.replace(path, default_config_written);
  if (!written) {
    if (written.error().at == replace_failure::step::create) {
      return unexpected(std::move(written.error().description));
    }
    log::error(log_target, "Could not write default config into config: {}",
               log::failure_text(written.error().description));
  } else {
    log::info(log_target, "Wrote all to config file");
  }
  return std::string(default_config_loaded);
}

// Whether a read found a document that a save may replace without keeping it.
bool replaceable(const expected<std::string, read_failure>& read) {
  if (!read) {
    return read.error().why != read_failure::reason::unreadable;
  }
  return text::is_valid_utf8(*read) && parse_settings_text(*read).has_value();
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
  log::info(log_target, "Reading {}", log::path(holder.path));
  auto text = read_or_write_default(holder.path);
  if (!text) {
    return unexpected(std::move(text).error());
  }
  auto document = parse_settings_text(*text);
  log::info(log_target, "CONFIG: {}", log::settings_text(*text, document));
  if (!document) {
    log::error(log_target, "Could not parse config: {}", log::settings_error(document.error()));
    return nlohmann::json();
  }
  log::info(log_target, "Successfully read config");
  return std::move(*document);
}

void save_config(std::string text) {
  auto& holder = CONFIG_PATH();
  {
    std::lock_guard lock(holder.lock);
    log::info(log_target, "Writing {}", log::path(holder.path));
  }
  std::lock_guard lock(holder.lock);
  auto& files = current_settings_files();
  if (auto old = files.read(holder.path); !replaceable(old)) {
    if (auto kept = keep_before_replacing(holder.path, old); !kept) {
      log::error(log_target, "Could not write to config: {}", log::failure_text(kept.error()));
      return;
    }
  }
  if (auto written = files.replace(holder.path, text); !written) {
    log::error(log_target, "Could not write to config: {}",
               log::failure_text(written.error().description));
  } else {
    log::info(log_target, "Successfully wrote to config");
  }
}

}  // namespace nimbra::config
