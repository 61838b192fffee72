// 1,000 start/stop cycles of the fake Xray through the commands "start" and "stop": prints the time
// per cycle and the threads alive before and after (every core brings three threads that must end
// with it).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "main/command_table.h"
#include "main/init_app.h"
#include "platform/async_runtime.h"
#include "shell/headless_app.h"

namespace {

namespace fs = std::filesystem;
using nimbra::shell::invoke_answer;

constexpr int cycles = 1000;

int thread_count() {
  auto tasks = fs::directory_iterator("/proc/self/task");
  return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

invoke_answer invoke(const std::shared_ptr<nimbra::commands::app_handle>& app,
                     const std::string& name, nlohmann::json args = nlohmann::json::object()) {
  std::promise<invoke_answer> answered;
  auto answer = answered.get_future();
  nimbra::main::dispatch_command(
      {name, std::move(args), "main", app,
       nimbra::shell::reply_once([&](invoke_answer a) { answered.set_value(std::move(a)); })});
  return answer.get();
}

// Waits up to two seconds for the thread count to come back to `expected`.
int settled_thread_count(int expected) {
  for (int i = 0; i < 200 && thread_count() != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return thread_count();
}

}  // namespace

int main() {
  const fs::path root =
      fs::temp_directory_path() / ("nimbra-core-bench-" + std::to_string(::getpid()));
  fs::create_directories(root);
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
  ::setenv("NIMBRA_FAKE_CORE_LOG", (root / "cores.jsonl").c_str(), 1);

  auto app = std::make_shared<nimbra::shell::headless_app>("com.nimbra.dev");
  if (auto started = nimbra::platform::block_on(nimbra::main::init_app(app)); !started) {
    std::fprintf(stderr, "start-up failed: %s\n", started.error().c_str());
    return 1;
  }
  invoke(app, "disable_tun");  // also makes the command runtime's threads
  const int before = settled_thread_count(thread_count());

  int failed = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < cycles; ++i) {
    failed += invoke(app, "start", {{"server", "bench.example"}}).ok ? 0 : 1;
    failed += invoke(app, "stop").ok ? 0 : 1;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const int after = settled_thread_count(before);

  const double per_cycle_us =
      std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(cycles);
  std::printf("start/stop cycles: %d, failed commands: %d\n", cycles, failed);
  std::printf("time per cycle: %.1f us\n", per_cycle_us);
  std::printf("threads alive: %d before, %d after\n", before, after);

  std::error_code ignored;
  fs::remove_all(root, ignored);
  return failed == 0 && after == before ? 0 : 1;
}
