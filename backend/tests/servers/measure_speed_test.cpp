/*
 * Exercises measure_speed against loopback listeners, a closed port, a stalled handshake and a
 * name that does not resolve. It also checks speed_of, which converts elapsed time to a speed. A
 * result of -1 means unreachable; any other result is a connect time of zero or more milliseconds.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "platform/async_runtime.h"
#include "servers/loopback.h"
#include "utils/connect_test.h"

namespace nimbra::utils {
namespace {

using namespace std::chrono_literals;

// Runs the measurement coroutine to completion. The tests pass -1 as the timeout for the case
// without a limit.
std::int16_t speed(std::string domain, std::uint16_t port, std::int32_t timeout) {
  return platform::block_on(measure_speed(std::move(domain), port, timeout));
}

TEST(measure_speed, a_listening_port_gives_its_connect_time) {
  testing::loopback_listener listener;
  EXPECT_GE(speed("127.0.0.1", listener.port(), 5), 0);
  EXPECT_GE(speed("127.0.0.1", listener.port(), -1), 0);
}

// That every resolved address is tried in turn shows behind the test resolver (slow_dns).
TEST(measure_speed, a_name_of_the_hosts_file_is_resolved) {
  testing::loopback_listener listener;
  EXPECT_GE(speed("localhost", listener.port(), 5), 0);
}

TEST(measure_speed, a_closed_port_is_unreachable_with_or_without_a_limit) {
  const auto port = testing::closed_loopback_port();
  EXPECT_EQ(speed("127.0.0.1", port, 5), -1);
  EXPECT_EQ(speed("127.0.0.1", port, -1), -1);
  // Port 0 cannot be connected to, so it also counts as unreachable.
  EXPECT_EQ(speed("127.0.0.1", 0, 5), -1);
}

TEST(measure_speed, a_handshake_that_never_completes_is_unreachable_after_the_time_out) {
  // A backlog of 0 keeps the queue as small as the system allows before it is filled, so the
  // measured connect stalls. The result must then wait out the whole one-second limit.
  testing::loopback_listener listener(0);
  listener.fill_accept_queue();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(speed("127.0.0.1", listener.port(), 1), -1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
}

TEST(measure_speed, a_name_that_does_not_resolve_is_unreachable) {
  EXPECT_EQ(speed("no-such-host.invalid", 443, 5), -1);
}

// Speeds are whole milliseconds, with the remainder truncated: 1,999,999 ns gives 1. Anything
// above 32767, the largest int16_t, is capped at 32767.
TEST(speed_of, whole_milliseconds_capped_at_the_largest_speed) {
  struct row {
    const char* name;
    std::chrono::nanoseconds elapsed;
    std::int16_t speed;
  };
  const std::vector<row> rows = {
      {"under a millisecond", 999'999ns, 0},
      {"one millisecond", 1ms, 1},
      {"the remainder is dropped", 1'999'999ns, 1},
      {"seconds count", 2s + 5ms, 2005},
      {"the largest speed", 32'767ms, 32767},
      {"just above it", 32'768ms, 32767},
      {"an hour", 1h, 32767},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(speed_of(r.elapsed), r.speed);
  }
}

}  // namespace
}  // namespace nimbra::utils
