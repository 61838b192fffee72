/*
 * Pins down sort_servers_by_speed and its comparison by_speed_unreachable_last. Reachable servers,
 * those with a speed of 0 or more, come first by rising speed, and unreachable ones with a
 * negative speed come last.
 */
#include <gtest/gtest.h>

#include "commands/server_order.h"

namespace nimbra::commands {
namespace {

Server with_speed(std::int32_t id, std::int16_t speed) {
  Server server;
  server.id = id;
  server.speed = speed;
  return server;
}

TEST(sort_servers_by_speed, reachable_fastest_first_then_unreachable_in_arrival_order) {
  std::vector<Server> servers;
  // Ties keep arrival order: the two speeds of 45 stay as ids 3 then 5, and the two -1 entries as
  // ids 1 then 4, so the sort must be stable.
  const std::vector<std::int16_t> arrived = {120, -1, 0, 45, -1, 45};
  for (std::size_t i = 0; i < arrived.size(); ++i) {
    servers.push_back(with_speed(static_cast<std::int32_t>(i), arrived[i]));
  }
  sort_servers_by_speed(servers);
  std::vector<std::pair<std::int16_t, std::int32_t>> order;
  for (const auto& s : servers) {
    order.emplace_back(s.speed, s.id);
  }
  const std::vector<std::pair<std::int16_t, std::int32_t>> expected = {{0, 2},   {45, 3}, {45, 5},
                                                                       {120, 0}, {-1, 1}, {-1, 4}};
  EXPECT_EQ(order, expected);
}

// Checks every pair of speeds against the reference rule, and checks that no pair is ordered both
// ways, which std::sort requires of its comparison.
TEST(by_speed_unreachable_last, is_a_strict_order) {
  const std::vector<std::int16_t> speeds = {-1, 0, 1, 45, 32767};
  for (const auto a : speeds) {
    for (const auto b : speeds) {
      SCOPED_TRACE(std::to_string(a) + " against " + std::to_string(b));
      const bool before = by_speed_unreachable_last(with_speed(0, a), with_speed(1, b));
      const bool expected = (a >= 0 && b < 0) || ((a >= 0) == (b >= 0) && a < b);
      EXPECT_EQ(before, expected);
      EXPECT_FALSE(before && by_speed_unreachable_last(with_speed(1, b), with_speed(0, a)));
    }
  }
}

}  // namespace
}  // namespace nimbra::commands
