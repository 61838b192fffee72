#include "servers/loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace nimbra::testing {
namespace {

sockaddr_in loopback_address(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int bound_socket(std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  auto address = loopback_address(0);
  socklen_t size = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("cannot bind a loopback socket");
  }
  port = ntohs(address.sin_port);
  return fd;
}

// Returns whether a non-blocking connect from `fd` completes within `wait_ms`.
bool connects_within(int fd, std::uint16_t port, int wait_ms) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  const auto address = loopback_address(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return true;
  }
  pollfd waiting{fd, POLLOUT, 0};
  return ::poll(&waiting, 1, wait_ms) == 1;
}

}  // namespace

loopback_listener::loopback_listener(int backlog) {
  fd_ = bound_socket(port_);
  if (::listen(fd_, backlog) != 0) {
    throw std::runtime_error("cannot listen on a loopback socket");
  }
}

loopback_listener::~loopback_listener() {
  for (const int filler : fillers_) {
    ::close(filler);
  }
  ::close(fd_);
}

void loopback_listener::fill_accept_queue() {
  for (int attempt = 0; attempt < 256; ++attempt) {
    const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    fillers_.push_back(filler);
    if (!connects_within(filler, port_, 200)) {
      return;
    }
  }
  throw std::runtime_error("the accept queue did not fill");
}

std::uint16_t closed_loopback_port() {
  std::uint16_t port = 0;
  ::close(bound_socket(port));
  return port;
}

}  // namespace nimbra::testing
