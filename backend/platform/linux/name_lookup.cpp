/*
 * Resolves a host and port to TCP endpoints with c-ares, driven by Boost.Asio instead of a
 * blocking call. look_up_tcp makes an ares_lookup on a new strand and hands look_up_on_strand,
 * together with a cancel callback, to run_on_strand. That coroutine opens the channel, starts the
 * query, waits and collects the result. c-ares reports through on_socket_state which sockets it
 * wants watched, and each gets stream_descriptor waits. The timer doubles as the wake signal:
 * every event cancels it so that wait loops again and calls ares_process_fd.
 */
#include "platform/name_lookup.h"

#include <ares.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "platform/strand_call.h"

namespace nimbra::platform {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

// One socket of a lookup's channel. The descriptor never owns it: c-ares opens and closes it.
struct watched_socket {
  explicit watched_socket(const asio::any_io_executor& executor, ares_socket_t socket)
      : fd(socket), descriptor(executor, socket) {}
  ares_socket_t fd;
  asio::posix::stream_descriptor descriptor;
  // want_read and want_write hold what c-ares last asked for. reading and writing mark a wait
  // already pending, so arm never starts a second wait of the same kind.
  bool want_read = false;
  bool want_write = false;
  bool reading = false;
  bool writing = false;
  // Set once c-ares has dropped the socket, so handlers that arrive later do nothing.
  bool closed = false;
};

// One lookup on a c-ares channel of its own, driven on a strand: its sockets are watched by the
// runtime and its retries timed by a timer. Handlers hold the lookup through a shared pointer, so
// it lives until the last of them has run; its sockets are closed as soon as it ends.
class ares_lookup : public std::enable_shared_from_this<ares_lookup> {
 public:
  // executor_ is the strand as an any_io_executor, so the descriptors and the timer run their
  // handlers on the strand.
  explicit ares_lookup(strand_executor strand)
      : strand_(std::move(strand)), executor_(strand_), wake_(strand_) {}
  ~ares_lookup() { close(); }
  ares_lookup(const ares_lookup&) = delete;
  ares_lookup& operator=(const ares_lookup&) = delete;

  // Makes the channel from the machine's own resolver configuration.
  expected<void> open() {
    ares_options options{};
    options.sock_state_cb = &ares_lookup::on_socket_state;
    // this is the callback data, so the lookup must stay where it is while the channel lives;
    // copying is deleted.
    options.sock_state_cb_data = this;
    if (const int status = ares_init_options(&channel_, &options, ARES_OPT_SOCK_STATE_CB);
        status != ARES_SUCCESS) {
      // Clearing channel_ makes close skip ares_destroy.
      channel_ = nullptr;
      return unexpected(std::string(ares_strerror(status)));
    }
    return {};
  }

  void ask(const std::string& host, std::uint16_t port) {
    ares_addrinfo_hints hints{};
    // With NUMERICSERV the service is the port as digits, so no service name is looked up.
    // AF_UNSPEC asks for both IPv4 and IPv6 addresses.
    hints.ai_flags = ARES_AI_NUMERICSERV;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // on_answer may already have run by the time this returns, which is why wait checks answered_
    // before it waits.
    ares_getaddrinfo(channel_, host.c_str(), std::to_string(port).c_str(), &hints,
                     &ares_lookup::on_answer, this);
  }

  const strand_executor& strand() const { return strand_; }

  // Ends the wait below soon; call on the strand.
  void cancel() {
    cancelled_ = true;
    wake_.cancel();
  }

  // Returns once the answer is in or the lookup was cancelled; a cancelled query ends with
  // ARES_ECANCELLED.
  asio::awaitable<void> wait() {
    while (!answered_) {
      if (cancelled_) {
        ares_cancel(channel_);
        break;
      }
      timeval longest{1, 0};
      timeval next{};
      // ares_timeout returns the sooner of c-ares's next retry and longest (1 s), so the loop
      // wakes at least once a second.
      const timeval* due = ares_timeout(channel_, &longest, &next);
      wake_.expires_after(std::chrono::seconds(due->tv_sec) +
                          std::chrono::microseconds(due->tv_usec));
      // as_tuple makes the wait return its error instead of throwing. A cancel from on_answer,
      // on_ready or cancel gives an error; plain expiry gives none.
      const auto [woken] = co_await wake_.async_wait(asio::as_tuple(asio::use_awaitable));
      if (!woken) {
        // Only on expiry: passing no sockets lets c-ares run its timeouts and retries.
        ares_process_fd(channel_, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
      }
    }
  }

  expected<std::vector<tcp::endpoint>> finish() {
    // Closing first releases the sockets whether or not the answer came.
    close();
    if (!answered_) {
      return unexpected(std::string("name lookup cancelled"));
    }
    if (!failure_.empty()) {
      return unexpected(failure_);
    }
    return std::move(endpoints_);
  }

 private:
  static void on_answer(void* data, int status, int /*timeouts*/, ares_addrinfo* result) {
    auto* self = static_cast<ares_lookup*>(data);
    self->answered_ = true;
    if (status != ARES_SUCCESS) {
      self->failure_ = ares_strerror(status);
    } else {
      for (const auto* node = result->nodes; node != nullptr; node = node->ai_next) {
        tcp::endpoint endpoint;
        // Addresses longer than an endpoint can hold are skipped; sockaddr_in and sockaddr_in6
        // both fit.
        if (static_cast<std::size_t>(node->ai_addrlen) <= endpoint.capacity()) {
          std::memcpy(endpoint.data(), node->ai_addr, node->ai_addrlen);
          endpoint.resize(node->ai_addrlen);
          self->endpoints_.push_back(endpoint);
        }
      }
    }
    ares_freeaddrinfo(result);
    // Wakes wait so that it sees answered_.
    self->wake_.cancel();
  }

  static void on_socket_state(void* data, ares_socket_t fd, int readable, int writable) {
    static_cast<ares_lookup*>(data)->watch(fd, readable != 0, writable != 0);
  }

  void watch(ares_socket_t fd, bool readable, bool writable) {
    auto found = sockets_.find(fd);
    // Both flags false means c-ares is done with this socket.
    if (!readable && !writable) {
      if (found != sockets_.end()) {
        forget(*found->second);
        sockets_.erase(found);
      }
      return;
    }
    if (found == sockets_.end()) {
      // Held by shared pointer, so pending handlers keep the watched_socket alive after it leaves
      // the map.
      found = sockets_.emplace(fd, std::make_shared<watched_socket>(executor_, fd)).first;
    }
    auto& socket = found->second;
    socket->want_read = readable;
    socket->want_write = writable;
    arm(socket);
  }

  void arm(const std::shared_ptr<watched_socket>& socket) {
    if (socket->want_read && !socket->reading) {
      socket->reading = true;
      socket->descriptor.async_wait(asio::posix::descriptor_base::wait_read,
                                    [self = shared_from_this(), socket](error_code failure) {
                                      socket->reading = false;
                                      self->on_ready(socket, failure, socket->fd, ARES_SOCKET_BAD);
                                    });
    }
    if (socket->want_write && !socket->writing) {
      socket->writing = true;
      socket->descriptor.async_wait(asio::posix::descriptor_base::wait_write,
                                    [self = shared_from_this(), socket](error_code failure) {
                                      socket->writing = false;
                                      self->on_ready(socket, failure, ARES_SOCKET_BAD, socket->fd);
                                    });
    }
  }

  void on_ready(const std::shared_ptr<watched_socket>& socket, error_code failure,
                ares_socket_t readable, ares_socket_t writable) {
    // A wait ended by release, a socket c-ares dropped, or a channel already destroyed leaves
    // nothing to process.
    if (failure || socket->closed || channel_ == nullptr) {
      return;
    }
    ares_process_fd(channel_, readable, writable);
    // ares_process_fd may have closed the socket through on_socket_state, so the waits are renewed
    // only for an open socket. They must be renewed because each async_wait fires once.
    if (!socket->closed) {
      arm(socket);
    }
    // Wakes wait so that it recomputes the timeout or sees the answer.
    wake_.cancel();
  }

  static void forget(watched_socket& socket) {
    socket.closed = true;
    // Pending waits end with operation_aborted; c-ares closes the socket itself.
    socket.descriptor.release();
  }

  // Destroys the channel, which closes its sockets and ends a query still pending.
  void close() {
    if (channel_ != nullptr) {
      // channel_ is cleared before ares_destroy, so later handlers and a second close see no
      // channel.
      ares_destroy(std::exchange(channel_, nullptr));
    }
    for (auto& [fd, socket] : sockets_) {
      forget(*socket);
    }
    sockets_.clear();
  }

  strand_executor strand_;
  asio::any_io_executor executor_;
  asio::steady_timer wake_;
  bool cancelled_ = false;
  ares_channel channel_ = nullptr;
  std::map<ares_socket_t, std::shared_ptr<watched_socket>> sockets_;
  bool answered_ = false;
  std::string failure_;
  std::vector<tcp::endpoint> endpoints_;
};

asio::awaitable<expected<std::vector<tcp::endpoint>>> look_up_on_strand(
    std::shared_ptr<ares_lookup> lookup, std::string host, std::uint16_t port) {
  if (auto opened = lookup->open(); !opened) {
    co_return unexpected(opened.error());
  }
  lookup->ask(host, port);
  co_await lookup->wait();
  co_return lookup->finish();
}

}  // namespace

asio::awaitable<expected<std::vector<tcp::endpoint>>> look_up_tcp(std::string host,
                                                                  std::uint16_t port) {
  // Named values only, no temporaries inside a co_await: see platform/co_await_temporaries.h.
  const auto executor = co_await asio::this_coro::executor;
  // A fresh strand for each lookup serializes all of this lookup's handlers.
  auto lookup = std::make_shared<ares_lookup>(asio::make_strand(executor));
  auto strand = lookup->strand();
  auto job = look_up_on_strand(lookup, std::move(host), port);
  auto cancel = [lookup] { lookup->cancel(); };
  auto looked_up = co_await run_on_strand(std::move(strand), std::move(job), std::move(cancel));
  co_return looked_up;
}

}  // namespace nimbra::platform
