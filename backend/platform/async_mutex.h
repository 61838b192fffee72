#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace nimbra::platform {

namespace asio = boost::asio;

// A mutex for coroutines that suspends the waiting task instead of its thread. It is not bound to
// one runtime: each waiter resumes on its own executor. Waiters are served first come, first
// served, and an unlock hands the lock straight to the next waiter, so no wake-up is lost.
class async_mutex {
 public:
  // Owns the lock until destroyed.
  class [[nodiscard]] guard {
   public:
    explicit guard(async_mutex* owner) : owner_(owner) {}
    guard(guard&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    guard& operator=(guard&&) = delete;
    ~guard() {
      if (owner_ != nullptr) {
        owner_->unlock();
      }
    }

   private:
    async_mutex* owner_;
  };

  async_mutex() = default;
  async_mutex(const async_mutex&) = delete;
  async_mutex& operator=(const async_mutex&) = delete;

  asio::awaitable<guard> lock() {
    co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
        [this](auto handler) { enqueue(std::move(handler)); }, asio::use_awaitable);
    co_return guard(this);
  }

  // How many tasks wait for the lock: lets a test see that a task is queued behind the holder.
  std::size_t waiting() const {
    std::lock_guard state(state_);
    return waiters_.size();
  }

 private:
  // Resumes one waiting task on its own executor; made while the handler's type is known.
  using waiter = std::function<void()>;

  template <class Handler>
  void enqueue(Handler handler) {
    auto shared = std::make_shared<Handler>(std::move(handler));
    waiter resume = [shared] {
      auto executor = asio::get_associated_executor(*shared);
      // Counted work until post has returned: the waiter may run to its end at once, and its
      // runtime must not be joined and destroyed while post is still signalling its threads.
      const auto working = asio::make_work_guard(executor);
      // Resuming through post keeps the coroutine off the unlocking task's call stack.
      asio::post(executor, std::move(*shared));
    };
    std::unique_lock state(state_);
    if (locked_) {
      waiters_.push_back(std::move(resume));
      return;
    }
    locked_ = true;
    state.unlock();
    resume();
  }

  void unlock() {
    std::unique_lock state(state_);
    if (waiters_.empty()) {
      locked_ = false;
      return;
    }
    waiter next = std::move(waiters_.front());
    waiters_.pop_front();
    state.unlock();
    next();
  }

  mutable std::mutex state_;
  bool locked_ = false;
  std::deque<waiter> waiters_;
};

}  // namespace nimbra::platform
