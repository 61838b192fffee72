#include "platform/log_sink.h"

#include <fmt/format.h>

namespace nimbra::log {
namespace {

std::string_view level_name(spdlog::level::level_enum lvl) {
  switch (lvl) {
    case spdlog::level::err:
    case spdlog::level::critical:
      return "ERROR";
    case spdlog::level::warn:
      return "WARN";
    case spdlog::level::info:
      return "INFO";
    case spdlog::level::debug:
      return "DEBUG";
    default:
      return "TRACE";
  }
}

}  // namespace

std::string format_line_prefix(std::chrono::nanoseconds elapsed, std::uint64_t thread_id,
                               spdlog::level::level_enum lvl) {
  using namespace std::chrono;
  if (elapsed < nanoseconds::zero()) {
    elapsed = nanoseconds::zero();
  }
  const auto s = duration_cast<seconds>(elapsed).count();
  const auto ms = duration_cast<milliseconds>(elapsed).count() % 1000;
  return fmt::format("[{:02}:{:02}:{:02}.{:03}] ({:x}) {:<6} ", s / 3600, (s / 60) % 60, s % 60, ms,
                     thread_id, level_name(lvl));
}

void file_sink::install(std::unique_ptr<platform::log_file> file) {
  std::lock_guard lock(mutex_);
  start_ = clock_();
  file_ = std::move(file);
}

void file_sink::sink_it_(const spdlog::details::log_msg& msg) {
  if (!file_) {
    return;
  }
  std::string line = format_line_prefix(clock_() - start_, msg.thread_id, msg.level);
  line.append(msg.payload.data(), msg.payload.size());
  line.push_back('\n');
  file_->write(line);
}

}  // namespace nimbra::log
