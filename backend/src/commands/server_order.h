#pragma once

#include <vector>

#include "commands/server.h"

namespace nimbra::commands {

// Returns whether `a` orders before `b`: reachable servers first, fastest first, then the
// unreachable ones.
bool by_speed_unreachable_last(const Server& a, const Server& b);

// Sorts `servers` by `by_speed_unreachable_last`, keeping equal speeds in their order.
void sort_servers_by_speed(std::vector<Server>& servers);

}  // namespace nimbra::commands
