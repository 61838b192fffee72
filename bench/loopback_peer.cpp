/*
 * Forks a child process that holds loopback TCP listeners, so the parent's descriptor and thread
 * counts are unaffected by them. The child raises its open-file limit, opens `reachable`
 * non-blocking listeners with backlog 128 on one epoll set, and opens one more with backlog 0
 * whose queue it fills by connecting to it itself. It then writes all reachable+1 ports through a
 * pipe, stalled port last, and from then on accepts and closes connections forever. The parent
 * reads exactly that many bytes, or kills and reaps the child and throws. The destructor kills and
 * reaps the child.
 */
#include "loopback_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace nimbra::bench {
namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Binding to port 0 lets the kernel choose a free port, which getsockname reads back into `port`.
// Any failure ends the child with status 3; the parent then sees end of file on the pipe.
int listen_on_loopback(int backlog, std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  auto address = loopback(0);
  socklen_t size = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    _exit(3);
  }
  port = ntohs(address.sin_port);
  return fd;
}

// Connects to `port` until a handshake no longer completes; the connections stay open.
void fill_accept_queue(std::uint16_t port) {
  // A non-blocking connect that returns 0 has already completed its handshake, so the loop opens
  // another connection. Otherwise, 200 ms without writability means the queue is full and no more
  // handshakes complete. If 256 attempts never stall, the child exits with status 4.
  for (int attempt = 0; attempt < 256; ++attempt) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const auto address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      continue;
    }
    pollfd waiting{fd, POLLOUT, 0};
    if (::poll(&waiting, 1, 200) == 0) {
      return;
    }
  }
  _exit(4);
}

[[noreturn]] void serve(std::size_t reachable, int report) {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  // Raising the soft limit to the hard limit lets thousands of listeners, plus the connections
  // that fill the queue, stay open in the child.
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);

  const int events = ::epoll_create1(0);
  std::vector<std::uint16_t> ports(reachable + 1);
  for (std::size_t i = 0; i < reachable; ++i) {
    const int fd = listen_on_loopback(128, ports[i]);
    epoll_event interest{EPOLLIN, {.fd = fd}};
    ::epoll_ctl(events, EPOLL_CTL_ADD, fd, &interest);
  }
  // This listener is never added to epoll, so nothing ever drains its queue.
  listen_on_loopback(0, ports[reachable]);
  fill_accept_queue(ports[reachable]);
  // The ports are sent raw in host byte order; the constructor reads the same layout into a vector
  // of the same size.
  const auto bytes = ports.size() * sizeof(std::uint16_t);
  if (::write(report, ports.data(), bytes) != static_cast<ssize_t>(bytes)) {
    _exit(5);
  }
  ::close(report);

  std::vector<epoll_event> ready(256);
  for (;;) {
    const int n = ::epoll_wait(events, ready.data(), static_cast<int>(ready.size()), -1);
    for (int i = 0; i < n; ++i) {
      // The listeners are non-blocking, so this loop drains every pending connection and stops
      // when accept fails with nothing left.
      for (int accepted; (accepted = ::accept(ready[static_cast<std::size_t>(i)].data.fd, nullptr,
                                              nullptr)) >= 0;) {
        ::close(accepted);
      }
    }
  }
}

}  // namespace

loopback_peer::loopback_peer(std::size_t reachable) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // The pid is taken before fork, so the child can tell if its parent died before PR_SET_PDEATHSIG
  // took effect.
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
      _exit(0);
    }
    ::close(pipe_ends[0]);
    serve(reachable, pipe_ends[1]);
  }
  ::close(pipe_ends[1]);
  std::vector<std::uint16_t> ports(reachable + 1);
  auto* into = reinterpret_cast<char*>(ports.data());
  std::size_t missing = ports.size() * sizeof(std::uint16_t);
  while (missing > 0) {
    const ssize_t got = ::read(pipe_ends[0], into, missing);
    if (got <= 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      throw std::runtime_error("the loopback peer did not start");
    }
    into += got;
    missing -= static_cast<std::size_t>(got);
  }
  ::close(pipe_ends[0]);
  // The last slot holds the stalled listener's port; the rest become the reachable ports in the
  // child's order.
  stalled_ = ports.back();
  ports.pop_back();
  reachable_ = std::move(ports);
}

loopback_peer::~loopback_peer() {
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace nimbra::bench
