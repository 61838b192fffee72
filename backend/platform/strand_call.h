#pragma once

#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace nimbra::platform {

using strand_executor = boost::asio::strand<boost::asio::any_io_executor>;

// Boost 1.81's co_spawn forwards a cancellation to another executor by dispatching a pointer to a
// signal that dies with the operation: a test cancelled just as its lookup ends crashed. The
// caller's cancellation is therefore forwarded here by posting `cancel`, which holds what it needs.
// Remove once co_spawn's forwarding keeps its signal alive.
namespace boost_cancellation_workaround {

template <class T, class Cancel>
boost::asio::awaitable<T> run_on_strand(strand_executor strand, boost::asio::awaitable<T> job,
                                        Cancel cancel) {
  namespace asio = boost::asio;
  auto state = co_await asio::this_coro::cancellation_state;
  auto slot = state.slot();
  if (slot.is_connected()) {
    slot.assign([strand, cancel](asio::cancellation_type) { asio::post(strand, cancel); });
  }
  if (state.cancelled() != asio::cancellation_type::none) {
    asio::post(strand, cancel);
  }
  auto token = asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable);
  auto spawned = asio::co_spawn(strand, std::move(job), token);
  auto result = co_await std::move(spawned);
  if (slot.is_connected()) {
    slot.clear();
  }
  co_return result;
}

}  // namespace boost_cancellation_workaround

// Returns what `job` returns, run on `strand` and awaited from the caller's executor. Cancelling
// the caller runs `cancel` on the strand; `job` should then end soon.
template <class T, class Cancel>
boost::asio::awaitable<T> run_on_strand(strand_executor strand, boost::asio::awaitable<T> job,
                                        Cancel cancel) {
  return boost_cancellation_workaround::run_on_strand(std::move(strand), std::move(job),
                                                      std::move(cancel));
}

}  // namespace nimbra::platform
