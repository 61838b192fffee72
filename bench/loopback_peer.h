#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// A child process holding TCP listeners on 127.0.0.1, so that the benchmark's own thread and
// descriptor counts show only the connect tests.
namespace nimbra::bench {

class loopback_peer {
 public:
  // Starts the child with `reachable` listeners that accept and close at once, and one listener
  // whose accept queue is full, so that no further handshake with it completes. Call before any
  // thread starts.
  explicit loopback_peer(std::size_t reachable);
  ~loopback_peer();
  loopback_peer(const loopback_peer&) = delete;
  loopback_peer& operator=(const loopback_peer&) = delete;

  const std::vector<std::uint16_t>& reachable_ports() const { return reachable_; }
  std::uint16_t stalled_port() const { return stalled_; }

 private:
  pid_t pid_ = -1;
  std::vector<std::uint16_t> reachable_;
  std::uint16_t stalled_ = 0;
};

}  // namespace nimbra::bench
