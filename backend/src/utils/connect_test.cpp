#include "utils/connect_test.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "platform/name_lookup.h"

namespace nimbra::utils {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using steady = std::chrono::steady_clock;

asio::awaitable<bool> cancelled() {
  const auto state = co_await asio::this_coro::cancellation_state;
  co_return state.cancelled() != asio::cancellation_type::none;
}

asio::awaitable<std::vector<tcp::endpoint>> endpoints_of(std::string domain, std::uint16_t port) {
  boost::system::error_code not_literal;
  const auto address = asio::ip::make_address(domain, not_literal);
  if (!not_literal) {
    co_return std::vector<tcp::endpoint>{{address, port}};
  }
  auto looked_up = co_await platform::look_up_tcp(std::move(domain), port);
  co_return looked_up ? std::move(*looked_up) : std::vector<tcp::endpoint>{};
}

// Returns when the first resolved address accepted, or nothing. Failures are values, never
// exceptions, so that a refusal ends the race against the deadline at once.
asio::awaitable<std::optional<steady::time_point>> connect_any(std::string domain,
                                                               std::uint16_t port) {
  const auto endpoints = co_await endpoints_of(std::move(domain), port);
  for (const auto& endpoint : endpoints) {
    if (co_await cancelled()) {
      break;
    }
    tcp::socket socket(co_await asio::this_coro::executor);
    const auto [failure] =
        co_await socket.async_connect(endpoint, asio::as_tuple(asio::use_awaitable));
    if (!failure) {
      const auto connected = steady::now();
      boost::system::error_code ignored;
      socket.close(ignored);
      co_return connected;
    }
  }
  co_return std::nullopt;
}

// Runs on a strand of its own: the race against the deadline cancels the losing side, and a
// cancellation may only be emitted on the executor that the cancelled operation completes on.
asio::awaitable<std::int16_t> measure_on_strand(std::string domain, std::uint16_t port,
                                                std::int32_t timeout, steady::time_point start) {
  using namespace asio::experimental::awaitable_operators;
  std::optional<steady::time_point> connected;
  if (timeout < 0) {
    connected = co_await connect_any(std::move(domain), port);
  } else {
    asio::steady_timer deadline(co_await asio::this_coro::executor,
                                start + std::chrono::seconds(timeout));
    auto first = co_await (connect_any(std::move(domain), port) ||
                           deadline.async_wait(asio::as_tuple(asio::use_awaitable)));
    if (first.index() == 0) {
      connected = std::get<0>(first);
    }
  }
  co_return connected ? speed_of(*connected - start) : std::int16_t{-1};
}

}  // namespace

std::int16_t speed_of(std::chrono::nanoseconds elapsed) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(ms, 0, 32767));
}

asio::awaitable<std::int16_t> measure_speed(std::string domain, std::uint16_t port,
                                            std::int32_t timeout) {
  if (domain == reserved_example_domain) {
    co_return -1;
  }
  const auto start = steady::now();
  // Named values only, no temporaries inside a co_await: see platform/co_await_temporaries.h.
  const auto executor = co_await asio::this_coro::executor;
  auto strand = asio::make_strand(executor);
  auto measured = measure_on_strand(std::move(domain), port, timeout, start);
  // Nothing cancels a connect test from outside: it ends by its own deadline.
  auto token = asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable);
  auto spawned = asio::co_spawn(strand, std::move(measured), token);
  const auto speed = co_await std::move(spawned);
  co_return speed;
}

}  // namespace nimbra::utils
