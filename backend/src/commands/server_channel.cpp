#include "commands/server_channel.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace nimbra::commands {

namespace asio = boost::asio;
using boost::system::error_code;

namespace detail {
struct server_channel_state {
  server_channel_state(asio::any_io_executor executor, std::size_t capacity)
      : channel(std::move(executor), capacity) {}
  asio::experimental::concurrent_channel<void(error_code, Server)> channel;
};
}  // namespace detail

// Ends the channel when the last sending end goes. Closing the channel would drop the records
// still buffered in it, so the end travels as a last message behind them instead; it may wait for
// room, since the capacity covers the records alone.
struct sending_end::token {
  explicit token(std::shared_ptr<detail::server_channel_state> s) : state(std::move(s)) {}
  ~token() { state->channel.async_send(asio::error::eof, Server{}, asio::detached); }
  token(const token&) = delete;
  token& operator=(const token&) = delete;
  std::shared_ptr<detail::server_channel_state> state;
};

asio::awaitable<expected<void>> sending_end::send(Server server) const {
  auto& channel = token_->state->channel;
  // The capacity leaves room for every record, so a send normally completes at once, without
  // suspending the task.
  if (channel.try_send(error_code{}, std::move(server))) {
    co_return expected<void>{};
  }
  if (channel.is_open()) {
    const auto [failure] = co_await channel.async_send(error_code{}, std::move(server),
                                                       asio::as_tuple(asio::use_awaitable));
    if (!failure) {
      co_return expected<void>{};
    }
  }
  co_return unexpected("Failed to send server result");
}

server_gathering::server_gathering(asio::any_io_executor executor, std::size_t capacity)
    : state_(std::make_shared<detail::server_channel_state>(std::move(executor), capacity)) {}

server_gathering::~server_gathering() {
  state_->channel.close();
}

sending_end server_gathering::first_sending_end() {
  return sending_end(std::make_shared<sending_end::token>(state_));
}

asio::awaitable<std::vector<Server>> server_gathering::receive_all() {
  std::vector<Server> received;
  bool ended = false;
  const auto take = [&](error_code end, Server server) {
    if (end) {
      ended = true;
    } else {
      received.push_back(std::move(server));
    }
  };
  while (!ended) {
    // Takes what is buffered without suspending; each suspension costs a wake-up of the pool.
    while (!ended && state_->channel.try_receive(take)) {
    }
    if (!ended) {
      auto [end, server] =
          co_await state_->channel.async_receive(asio::as_tuple(asio::use_awaitable));
      take(end, std::move(server));
    }
  }
  co_return received;
}

}  // namespace nimbra::commands
