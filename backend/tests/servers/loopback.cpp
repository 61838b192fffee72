/*
 * Provides loopback TCP peers for connection tests. One is a listener on a port the system picks,
 * which never accepts by itself; it can have its accept queue saturated and can be drained to see
 * whether anything connected. The other is a port number on which nothing listens.
 */
#include "servers/loopback.h"

#include <chrono>
#include <stdexcept>

namespace nimbra::testing {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

const tcp::endpoint any_loopback_port{asio::ip::address_v4::loopback(), 0};

}  // namespace

loopback_listener::loopback_listener(int backlog, asio::ip::address_v4 address)
    : acceptor_(context_) {
  acceptor_.open(tcp::v4());
  // Port 0 lets the system pick a free port, which port() reads back.
  acceptor_.bind({address, 0});
  acceptor_.listen(backlog);
}

void loopback_listener::fill_accept_queue() {
  const tcp::endpoint target{acceptor_.local_endpoint().address(), port()};
  // Each filler connection gets 200 ms, and the first one that does not complete marks the queue
  // as full. Every filler, that last one included, stays open in fillers_ so the queue stays full.
  // If 256 connections all complete, the queue never filled and an error is thrown.
  for (int attempt = 0; attempt < 256; ++attempt) {
    auto filler = std::make_unique<tcp::socket>(context_);
    bool completed = false;
    filler->async_connect(target, [&](boost::system::error_code failure) { completed = !failure; });
    // run_for leaves the context stopped once it runs out of work, so it has to be restarted
    // before each run.
    context_.restart();
    context_.run_for(std::chrono::milliseconds(200));
    fillers_.push_back(std::move(filler));
    if (!completed) {
      return;
    }
  }
  throw std::runtime_error("the accept queue did not fill");
}

bool loopback_listener::contacted() {
  // A non-blocking accept returns an error instead of waiting once the queue is empty, which ends
  // the loop.
  acceptor_.non_blocking(true);
  bool any = false;
  for (;;) {
    tcp::socket waiting(context_);
    boost::system::error_code none_waiting;
    acceptor_.accept(waiting, none_waiting);
    if (none_waiting) {
      return any;
    }
    any = true;
  }
}

std::uint16_t closed_loopback_port() {
  asio::io_context context;
  // Port 0 makes the system pick a free port. The probe releases it when it closes on return.
  tcp::acceptor probe(context, any_loopback_port);
  return probe.local_endpoint().port();
}

}  // namespace nimbra::testing
