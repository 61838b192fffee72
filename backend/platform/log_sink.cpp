/*
 * Turns each spdlog record into one line of the installed log file: a prefix with elapsed time,
 * thread id and level, then the message with any ill-formed UTF-8 escaped, then a line feed.
 * file_sink drops records until install gives it a file. spdlog's base_sink calls sink_it_ while
 * holding the same mutex_ that install takes.
 */
#include "platform/log_sink.h"

#include <fmt/format.h>

#include "platform/utf8_sequence.h"

namespace nimbra::log {
namespace {

// err and critical share the name ERROR. trace, and any level not listed here such as off, come
// out as TRACE.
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

// Appends `message` with every byte of an ill-formed UTF-8 sequence written as \xNN, so that no
// value from anywhere makes the file unreadable as UTF-8 text.
void append_as_utf8(std::string& line, std::string_view message) {
  static constexpr char hex_digits[] = "0123456789abcdef";
  // Marks the first byte not yet copied to `line`, so ASCII and whole sequences are copied in one
  // run and only a bad sequence splits it. For "a\xFFb" the output is the text a\xffb.
  std::size_t kept_from = 0;
  for (std::size_t i = 0; i < message.size();) {
    if (static_cast<unsigned char>(message[i]) < 0x80) {
      ++i;
      continue;
    }
    const auto [length, whole] = platform::utf8_sequence_at(message, i);
    if (!whole) {
      line.append(message.substr(kept_from, i - kept_from));
      for (const char c : message.substr(i, length)) {
        const auto byte = static_cast<unsigned char>(c);
        line.append("\\x");
        line.push_back(hex_digits[byte >> 4]);
        line.push_back(hex_digits[byte & 0x0F]);
      }
      kept_from = i + length;
    }
    i += length;
  }
  line.append(message.substr(kept_from));
}

}  // namespace

std::string format_line_prefix(std::chrono::nanoseconds elapsed, std::uint64_t thread_id,
                               spdlog::level::level_enum lvl) {
  using namespace std::chrono;
  // A clock reading earlier than start_ gives zero rather than negative fields.
  if (elapsed < nanoseconds::zero()) {
    elapsed = nanoseconds::zero();
  }
  const auto s = duration_cast<seconds>(elapsed).count();
  const auto ms = duration_cast<milliseconds>(elapsed).count() % 1000;
  // For 3723.456 s on thread 0x1a, s = 3723 and the prefix is "[01:02:03.456] (1a) INFO   ", with
  // the level padded to six characters.
  return fmt::format("[{:02}:{:02}:{:02}.{:03}] ({:x}) {:<6} ", s / 3600, (s / 60) % 60, s % 60, ms,
                     thread_id, level_name(lvl));
}

void file_sink::install(std::unique_ptr<platform::log_file> file) {
  // Holding base_sink's lock means no record is written while the file and the start time are
  // being swapped.
  std::lock_guard lock(mutex_);
  start_ = clock_();
  file_ = std::move(file);
}

void file_sink::sink_it_(const spdlog::details::log_msg& msg) {
  if (!file_) {
    return;
  }
  std::string line = format_line_prefix(clock_() - start_, msg.thread_id, msg.level);
  append_as_utf8(line, std::string_view(msg.payload.data(), msg.payload.size()));
  line.push_back('\n');
  // The whole line goes out in one write. flush_ has nothing to do because log_file keeps no
  // buffer.
  file_->write(line);
}

}  // namespace nimbra::log
