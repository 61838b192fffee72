/*
 * Orders servers by measured speed and treats a negative speed as unreachable, placing those
 * servers after all the others. The stable sort keeps servers with equal speed in their input
 * order.
 */
#include "commands/server_order.h"

#include <algorithm>

namespace nimbra::commands {

bool by_speed_unreachable_last(const Server& a, const Server& b) {
  const bool a_reached = a.speed >= 0;
  const bool b_reached = b.speed >= 0;
  if (a_reached != b_reached) {
    return a_reached;
  }
  return a.speed < b.speed;
}

void sort_servers_by_speed(std::vector<Server>& servers) {
  std::stable_sort(servers.begin(), servers.end(), by_speed_unreachable_last);
}

}  // namespace nimbra::commands
