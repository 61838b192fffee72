#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

// TCP peers on 127.0.0.1 for the connect tests.
namespace nimbra::testing {

// A socket listening on 127.0.0.1 (or another loopback address) at a free port; it never accepts.
class loopback_listener {
 public:
  explicit loopback_listener(int backlog = 16, boost::asio::ip::address_v4 address =
                                                   boost::asio::ip::address_v4::loopback());

  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

  // Connects until the accept queue is full and keeps those connections open, so that the
  // handshake of any further connection never completes.
  void fill_accept_queue();

  // Returns whether a connection has reached the listener since the last call, taking every
  // connection that waits in its accept queue.
  bool contacted();

 private:
  boost::asio::io_context context_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> fillers_;
};

// Returns a port on 127.0.0.1 on which nothing listens.
std::uint16_t closed_loopback_port();

}  // namespace nimbra::testing
