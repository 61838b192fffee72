/*
 * Routes log messages by target name to spdlog loggers that all share one file sink.
 * install_file_sink opens the file, hands it to the sink, records the path and the lowest level to
 * keep, then makes a logger for each known target. detail::write drops messages below that level
 * and makes loggers for other targets on first use. Until an install, the level is off, so every
 * message at a level below off is dropped.
 */
#include "platform/log.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include "platform/log_sink.h"

namespace nimbra::log {
namespace {

constexpr std::array<std::string_view, 7> known_targets = {
    "nimbra",       "nimbra::commands", "nimbra::config",  "nimbra::utils",
    "nimbra::xray", "nimbra::clash",    "nimbra::sing_box"};

std::atomic<level> max_level{level::off};

struct installed_path {
  std::mutex lock;
  std::filesystem::path path;
};
installed_path& installed() {
  static installed_path holder;
  return holder;
}

const std::shared_ptr<file_sink>& the_sink() {
  static const auto sink = std::make_shared<file_sink>();
  return sink;
}

spdlog::level::level_enum to_spdlog(level lvl) {
  switch (lvl) {
    case level::trace:
      return spdlog::level::trace;
    case level::debug:
      return spdlog::level::debug;
    case level::info:
      return spdlog::level::info;
    case level::warn:
      return spdlog::level::warn;
    case level::error:
      return spdlog::level::err;
    default:
      return spdlog::level::off;
  }
}

std::shared_ptr<spdlog::logger> logger_for(std::string_view target) {
  const std::string name(target);
  if (auto found = spdlog::get(name)) {
    return found;
  }
  auto made = std::make_shared<spdlog::logger>(name, the_sink());
  // Every logger passes all levels, so filtering happens once, in write, against max_level.
  made->set_level(spdlog::level::trace);
  try {
    // register_logger throws when the name is already taken, which is how a race with another
    // thread shows.
    spdlog::register_logger(made);
  } catch (const spdlog::spdlog_ex&) {
    // Another thread registered the same target first.
    return spdlog::get(name);
  }
  return made;
}

}  // namespace

void detail::write(level lvl, std::string_view target, std::string_view message) {
  // Messages below max_level are dropped, and a message at level off is dropped whatever max_level
  // is.
  if (lvl < max_level.load(std::memory_order_relaxed) || lvl == level::off) {
    return;
  }
  logger_for(target)->log(to_spdlog(lvl), spdlog::string_view_t(message.data(), message.size()));
}

expected<void> install_file_sink(const std::filesystem::path& file, level lvl) {
  auto opened = platform::log_file::create_truncated(file);
  if (!opened) {
    return unexpected(std::move(opened).error());
  }
  the_sink()->install(std::move(*opened));
  {
    std::lock_guard lock(installed().lock);
    installed().path = file;
  }
  max_level.store(lvl);
  for (auto target : known_targets) {
    logger_for(target);
  }
  return {};
}

std::filesystem::path installed_file() {
  std::lock_guard lock(installed().lock);
  return installed().path;
}

}  // namespace nimbra::log
