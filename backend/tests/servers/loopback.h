#pragma once

#include <cstdint>
#include <vector>

// TCP peers on 127.0.0.1 for the connect tests.
namespace nimbra::testing {

// A socket listening on 127.0.0.1 at a free port; it never accepts.
class loopback_listener {
 public:
  explicit loopback_listener(int backlog = 16);
  ~loopback_listener();
  loopback_listener(const loopback_listener&) = delete;
  loopback_listener& operator=(const loopback_listener&) = delete;

  std::uint16_t port() const { return port_; }

  // Connects until the accept queue is full and keeps those connections open, so that the
  // handshake of any further connection never completes.
  void fill_accept_queue();

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> fillers_;
};

// Returns a port on 127.0.0.1 on which nothing listens.
std::uint16_t closed_loopback_port();

}  // namespace nimbra::testing
