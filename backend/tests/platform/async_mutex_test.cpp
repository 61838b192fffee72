/*
 * Tests async_mutex, a lock that coroutines co_await, and async_holder, which keeps a lazily made
 * value behind such a lock. Awaiting lock() yields a guard, and the lock stays held while that
 * guard lives. waiting() reports how many tasks are queued behind the holder, and queued tasks get
 * the lock in arrival order. Tasks on different async_runtime pools are kept apart as well.
 * block_on runs a coroutine to completion and returns its result.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>

#include "platform/async_holder.h"
#include "platform/async_mutex.h"
#include "platform/async_runtime.h"

namespace nimbra::platform {
namespace {

// Reads the counter, pauses, then writes it back under the lock. Any task slipping into the
// critical section would lose an update and leave the total short.
asio::awaitable<void> bump(async_mutex& mutex, int& counter, int rounds) {
  for (int i = 0; i < rounds; ++i) {
    auto held = co_await mutex.lock();
    const int seen = counter;
    // Give another task a chance to run inside the critical section if the lock were broken.
    asio::steady_timer pause(co_await asio::this_coro::executor, std::chrono::microseconds(1));
    co_await pause.async_wait(asio::use_awaitable);
    counter = seen + 1;
  }
}

// Twenty tasks alternate between two four-thread runtimes, each bumping 50 times, so the counter
// must end at exactly 1000. A lost wake-up would show as a hang or a short count.
TEST(async_mutex, keeps_tasks_of_two_runtimes_apart_and_loses_no_wake_up) {
  async_mutex mutex;
  int counter = 0;
  {
    // Both runtimes are destroyed at the end of this scope, before the counter is read.
    async_runtime first(4);
    async_runtime second(4);
    for (int task = 0; task < 20; ++task) {
      auto& runtime = task % 2 == 0 ? first : second;
      asio::co_spawn(runtime.executor(), bump(mutex, counter, 50), asio::detached);
    }
    first.join();
    second.join();
  }
  EXPECT_EQ(counter, 20 * 50);
}

asio::awaitable<void> take_in_turn(async_mutex& mutex, std::vector<int>& order, int me) {
  auto held = co_await mutex.lock();
  order.push_back(me);
}

asio::awaitable<void> hold_for_a_while(async_mutex& mutex, std::vector<int>& order) {
  auto held = co_await mutex.lock();
  asio::steady_timer pause(co_await asio::this_coro::executor, std::chrono::milliseconds(50));
  co_await pause.async_wait(asio::use_awaitable);
  order.push_back(-1);
}

TEST(async_mutex, serves_waiters_first_come_first_served) {
  async_mutex mutex;
  std::vector<int> order;
  // One worker thread starts the tasks in the order they were spawned, so each queues in turn
  // while the first holds the lock.
  async_runtime runtime(1);
  asio::co_spawn(runtime.executor(), hold_for_a_while(mutex, order), asio::detached);
  for (int i = 0; i < 10; ++i) {
    asio::co_spawn(runtime.executor(), take_in_turn(mutex, order, i), asio::detached);
  }
  runtime.join();
  EXPECT_EQ(order, (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Blocks its worker thread on release while holding the lock, so the test can count the tasks that
// queue meanwhile; held is set once the lock is taken.
asio::awaitable<void> hold_until(async_mutex& mutex, std::promise<void>* held,
                                 std::shared_future<void> release) {
  auto guard = co_await mutex.lock();
  held->set_value();
  release.wait();
}

TEST(async_mutex, counts_the_tasks_queued_behind_its_holder) {
  async_mutex mutex;
  std::vector<int> order;
  std::promise<void> held;
  std::promise<void> release;
  async_runtime holder(1);
  asio::co_spawn(holder.executor(), hold_until(mutex, &held, release.get_future().share()),
                 asio::detached);
  held.get_future().wait();
  EXPECT_EQ(mutex.waiting(), 0u);
  // A second runtime is needed, because the holder runtime's only thread is blocked inside
  // hold_until.
  async_runtime runtime(1);
  for (int i = 0; i < 3; ++i) {
    asio::co_spawn(runtime.executor(), take_in_turn(mutex, order, i), asio::detached);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The waiters queue asynchronously on another thread, so this polls for up to five seconds.
  while (mutex.waiting() < 3 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(mutex.waiting(), 3u);
  // No waiter ran while the holder kept the lock.
  EXPECT_TRUE(order.empty());
  release.set_value();
  holder.join();
  runtime.join();
  EXPECT_EQ(mutex.waiting(), 0u);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

// The factory runs on the first lock(), not at construction. The increment made through the first
// guard persists, so the second lock sees 42 and the factory count stays 1.
TEST(async_holder, makes_its_value_on_first_use_only) {
  std::atomic<int> made{0};
  async_holder<int> holder([&made] {
    ++made;
    return 41;
  });
  EXPECT_EQ(made.load(), 0);
  const int seen = block_on([](async_holder<int>& h) -> asio::awaitable<int> {
    auto first = co_await h.lock();
    ++*first;
    co_return *first;
  }(holder));
  const int again = block_on(
      [](async_holder<int>& h) -> asio::awaitable<int> { co_return *co_await h.lock(); }(holder));
  EXPECT_EQ(seen, 42);
  EXPECT_EQ(again, 42);
  EXPECT_EQ(made.load(), 1);
}

}  // namespace
}  // namespace nimbra::platform
