#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <spdlog/sinks/base_sink.h>

#include "platform/log_file.h"

namespace nimbra::log {

using monotonic_clock = std::function<std::chrono::steady_clock::time_point()>;

// Returns the line prefix "[HH:MM:SS.mmm] (tid) LEVEL  " for a record logged `elapsed` after the
// sink was installed; hours do not wrap and grow past two digits.
std::string format_line_prefix(std::chrono::nanoseconds elapsed, std::uint64_t thread_id,
                               spdlog::level::level_enum lvl);

// The file sink of the log: absent until `install`, after which each record is one write of a
// whole line (the prefix, then the message exactly as given, then a line feed).
class file_sink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit file_sink(monotonic_clock clock = std::chrono::steady_clock::now)
      : clock_(std::move(clock)) {}

  // Puts `file` in place of any earlier one; elapsed times count from now.
  void install(std::unique_ptr<platform::log_file> file);

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override {}

 private:
  monotonic_clock clock_;
  std::chrono::steady_clock::time_point start_;
  std::unique_ptr<platform::log_file> file_;
};

}  // namespace nimbra::log
