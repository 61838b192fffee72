/*
 * Formats today's local date into a 32-byte buffer, holding the lock across both localtime and
 * strftime's read of its result.
 */
#include "platform/local_date.h"

#include <array>
#include <ctime>
#include <mutex>

namespace nimbra::platform {

std::string local_date_text() {
  // std::localtime shares one buffer between callers.
  static std::mutex buffer_lock;
  const std::time_t now = std::time(nullptr);
  std::array<char, 32> text{};
  std::lock_guard lock(buffer_lock);
  const std::size_t n = std::strftime(text.data(), text.size(), "%Y-%m-%d", std::localtime(&now));
  // n is the length strftime wrote, without the terminator; 0 gives empty text.
  return std::string(text.data(), n);
}

}  // namespace nimbra::platform
