#pragma once

#include <cstddef>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>

namespace nimbra::platform {

namespace asio = boost::asio;

// A multi-threaded runtime: a pool of worker threads on which tasks run.
class async_runtime {
 public:
  explicit async_runtime(std::size_t threads = default_thread_count());
  ~async_runtime();
  async_runtime(const async_runtime&) = delete;
  async_runtime& operator=(const async_runtime&) = delete;

  asio::any_io_executor executor() { return pool_.get_executor(); }

  // Waits for every task to end, then stops the worker threads.
  void join();

  static std::size_t default_thread_count();

 private:
  asio::thread_pool pool_;
};

// Returns the process-wide runtime on which command tasks run; it is made on first use.
async_runtime& app_runtime();

// Runs `job` on a short-lived runtime of its own and blocks the calling thread until it ends; an
// exception of the job is rethrown here. The runtime is gone when this returns.
template <class T>
T block_on(asio::awaitable<T> job) {
  async_runtime runtime;
  auto done = asio::co_spawn(runtime.executor(), std::move(job), asio::use_future);
  runtime.join();
  return done.get();
}

}  // namespace nimbra::platform
