/*
 * lock() waits for the async_mutex first and only then asks for the value, so the initialiser runs
 * inside the lock on the first call. The returned guard keeps both the lock and a pointer to the
 * value alive together.
 */
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/async_mutex.h"

namespace nimbra::platform {

// A process-wide value behind an async_mutex, made from its initialiser on first use.
template <class T>
class async_holder {
 public:
  class [[nodiscard]] guard {
   public:
    guard(async_mutex::guard lock, T& value) : lock_(std::move(lock)), value_(&value) {}
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

   private:
    async_mutex::guard lock_;
    T* value_;
  };

  explicit async_holder(std::function<T()> initial) : initial_(std::move(initial)) {}
  async_holder(const async_holder&) = delete;
  async_holder& operator=(const async_holder&) = delete;

  asio::awaitable<guard> lock() {
    auto owned = co_await mutex_.lock();
    co_return guard(std::move(owned), value());
  }

  std::size_t waiting() const { return mutex_.waiting(); }

 private:
  T& value() {
    // call_once runs the initialiser once. If it throws, the flag stays unset and the exception
    // leaves lock(), releasing the mutex, so the next lock tries again.
    std::call_once(made_, [this] { value_.emplace(initial_()); });
    return *value_;
  }

  std::function<T()> initial_;
  std::once_flag made_;
  std::optional<T> value_;
  async_mutex mutex_;
};

}  // namespace nimbra::platform
