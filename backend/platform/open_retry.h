#pragma once

#include <chrono>
#include <thread>

namespace nimbra::platform {

// How often, and how far apart, an open that another program holds for a moment is tried.
struct retry_bound {
  int attempts;
  std::chrono::milliseconds pause;
};

// About a third of a second in all: long enough for another program's rename, short enough that
// a file held for good is soon reported.
inline constexpr retry_bound sharing_retry{8, std::chrono::milliseconds(40)};

// Returns the result of `attempt()`, called again after `wait(bound.pause)` while
// `held(result)` says the file is held for a moment, at most `bound.attempts` times in all; the
// last result stands.
template <class Attempt, class Held, class Wait>
auto retry_while_held(Attempt attempt, Held held, retry_bound bound, Wait wait) {
  auto result = attempt();
  for (int tried = 1; tried < bound.attempts && held(result); ++tried) {
    wait(bound.pause);
    result = attempt();
  }
  return result;
}

template <class Attempt, class Held>
auto retry_while_held(Attempt attempt, Held held, retry_bound bound = sharing_retry) {
  return retry_while_held(attempt, held, bound, [](std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
  });
}

}  // namespace nimbra::platform
