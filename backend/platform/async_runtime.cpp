#include "platform/async_runtime.h"

#include <algorithm>
#include <thread>

namespace nimbra::platform {

async_runtime::async_runtime(std::size_t threads) : pool_(threads) {}

async_runtime::~async_runtime() {
  join();
}

void async_runtime::join() {
  pool_.join();
}

std::size_t async_runtime::default_thread_count() {
  return std::max(2u, std::thread::hardware_concurrency());
}

async_runtime& app_runtime() {
  // Never destroyed: tasks may still be running while static destructors run at exit.
  static auto* runtime = new async_runtime();
  return *runtime;
}

}  // namespace nimbra::platform
