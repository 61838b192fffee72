// The connect tests of the server list against listeners on 127.0.0.1: one connect alone, then
// test_servers over 1,000 reachable entries, over 1,000 entries whose handshake never completes
// (time-out 1 s), and over 5,000 reachable entries, also behind 1,000 stalled ones, so that more
// descriptors are open at once than the usual default limit of 1,024 allows. Run inside
// backend/tests/slow_dns/with_slow_dns, it also tests 1,000 servers whose names take 300 ms to
// resolve. Each call reports the peak thread count and open descriptors of this process, its
// thread count before and after the call, how many servers came back unreachable, and the median
// and slowest speed reported.

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include "commands/server_commands.h"
#include "config/settings_document.h"
#include "loopback_peer.h"
#include "main/init_app.h"
#include "platform/async_runtime.h"
#include "shell/headless_app.h"
#include "utils/connect_test.h"

namespace {

namespace asio = boost::asio;
using nlohmann::json;

std::filesystem::path data_dir;
nimbra::bench::loopback_peer* peer = nullptr;

std::size_t count_entries(const std::filesystem::path& folder) {
  std::error_code ignored;
  return static_cast<std::size_t>(std::distance(
      std::filesystem::directory_iterator(folder, ignored), std::filesystem::directory_iterator()));
}

std::size_t thread_count() {
  return count_entries("/proc/self/task");
}

// Samples the process's threads and open descriptors while it lives; its own thread is not
// counted.
class peak_sampler {
 public:
  peak_sampler() : thread_([this] { run(); }) {}
  ~peak_sampler() { stop(); }
  void stop() {
    if (thread_.joinable()) {
      done_ = true;
      thread_.join();
    }
  }
  std::size_t threads() const { return threads_ - 1; }
  std::size_t fds() const { return fds_; }

 private:
  void run() {
    while (!done_) {
      threads_ = std::max(threads_, thread_count());
      fds_ = std::max(fds_, count_entries("/proc/self/fd"));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::atomic<bool> done_{false};
  std::size_t threads_ = 0;
  std::size_t fds_ = 0;
  std::thread thread_;
};

// Writes `stalled` entries whose handshake never completes, then `reachable` ones. A delay gives
// each entry a name of its own that with_slow_dns's server answers after that many milliseconds.
void write_servers(std::size_t reachable, std::size_t stalled = 0, int lookup_ms = 0) {
  json servers = json::array();
  const auto& ports = peer->reachable_ports();
  for (std::size_t i = 0; i < stalled + reachable; ++i) {
    const auto port = i < stalled ? peer->stalled_port() : ports[(i - stalled) % ports.size()];
    const auto domain = lookup_ms == 0
                            ? std::string("127.0.0.1")
                            : std::to_string(lookup_ms) + "ms-n" + std::to_string(i) + ".slow.test";
    servers.push_back({{"DE server " + std::to_string(i), {{"domain", domain}, {"port", port}}}});
  }
  std::ofstream(data_dir / "config.json")
      << nimbra::config::saved_form(json{{"new", false}, {"servers", servers}});
}

template <class T>
T run_on_app_runtime(asio::awaitable<T> job) {
  return asio::co_spawn(nimbra::platform::app_runtime().executor(), std::move(job),
                        asio::use_future)
      .get();
}

void one_connect(benchmark::State& state) {
  const auto port = peer->reachable_ports().front();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        run_on_app_runtime(nimbra::utils::measure_speed("127.0.0.1", port, 5)));
  }
}

// The same call without connect tests: the cost of the tasks and the channel alone.
void get_servers(benchmark::State& state) {
  write_servers(1000);
  for (auto _ : state) {
    benchmark::DoNotOptimize(run_on_app_runtime(nimbra::commands::get_servers()));
  }
}

void test_servers(benchmark::State& state, std::size_t reachable, std::size_t stalled, int timeout,
                  int lookup_ms = 0) {
  write_servers(reachable, stalled, lookup_ms);
  const auto count = reachable + stalled;
  std::size_t peak_threads = 0;
  std::size_t peak_fds = 0;
  std::size_t threads_before = 0;
  std::size_t threads_after = 0;
  std::size_t unreachable = 0;
  std::int64_t slowest = 0;
  std::vector<std::int64_t> medians;
  for (auto _ : state) {
    threads_before = std::max(threads_before, thread_count());
    peak_sampler sampler;
    const auto answer = run_on_app_runtime(nimbra::commands::test_servers(timeout));
    sampler.stop();
    threads_after = std::max(threads_after, thread_count());
    if (!answer || answer->size() != count) {
      state.SkipWithError("test_servers did not list every server");
      return;
    }
    peak_threads = std::max(peak_threads, sampler.threads());
    peak_fds = std::max(peak_fds, sampler.fds());
    unreachable = std::max(unreachable, static_cast<std::size_t>(std::count_if(
                                            answer->begin(), answer->end(),
                                            [](const json& s) { return s["speed"] == -1; })));
    std::vector<std::int64_t> speeds;
    for (const auto& s : *answer) {
      speeds.push_back(s["speed"].get<std::int64_t>());
      slowest = std::max(slowest, speeds.back());
    }
    std::nth_element(speeds.begin(), speeds.begin() + speeds.size() / 2, speeds.end());
    medians.push_back(speeds[speeds.size() / 2]);
  }
  std::sort(medians.begin(), medians.end());
  state.counters["peak_threads"] = static_cast<double>(peak_threads);
  state.counters["peak_fds"] = static_cast<double>(peak_fds);
  state.counters["threads_before"] = static_cast<double>(threads_before);
  state.counters["threads_after"] = static_cast<double>(threads_after);
  state.counters["unreachable"] = static_cast<double>(unreachable);
  state.counters["median_ms"] = static_cast<double>(medians[medians.size() / 2]);
  state.counters["slowest_ms"] = static_cast<double>(slowest);
}

rlimit open_file_limit() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  return limit;
}

}  // namespace

int main(int argc, char** argv) {
  // Start as a process with the common default soft limit would, so that start-up has to raise it.
  rlimit limit = open_file_limit();
  limit.rlim_cur = std::min<rlim_t>(1024, limit.rlim_max);
  setrlimit(RLIMIT_NOFILE, &limit);

  nimbra::bench::loopback_peer listeners(5000);
  peer = &listeners;

  const auto root = std::filesystem::temp_directory_path() / "nimbra-servers-bench";
  std::filesystem::remove_all(root);
  setenv("XDG_DATA_HOME", root.c_str(), 1);
  setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
  data_dir = root / "com.nimbra.dev";
  auto app = std::make_shared<nimbra::shell::headless_app>("com.nimbra.dev");
  const auto soft_before = open_file_limit().rlim_cur;
  if (auto started = nimbra::platform::block_on(nimbra::main::init_app(app)); !started) {
    std::cerr << started.error() << "\n";
    return 1;
  }
  std::cout << "open-file limit: soft " << soft_before << " before start-up, "
            << open_file_limit().rlim_cur << " after (hard " << open_file_limit().rlim_max << ")\n";

  benchmark::RegisterBenchmark("one_connect", one_connect)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("test_servers/1000_reachable", test_servers, 1000, 0, 5, 0)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(20);
  benchmark::RegisterBenchmark("test_servers/1000_reachable_no_limit", test_servers, 1000, 0, -1, 0)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(20);
  benchmark::RegisterBenchmark("test_servers/1000_stalled_timeout_1s", test_servers, 0, 1000, 1, 0)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("test_servers/5000_reachable", test_servers, 5000, 0, 5, 0)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  // The stalled entries hold about 1,000 descriptors open for the whole second, so every
  // reachable one connects while more than the default limit is in use.
  benchmark::RegisterBenchmark("test_servers/5000_reachable_behind_1000_stalled", test_servers,
                               5000, 1000, 1, 0)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  if (std::getenv("NIMBRA_SLOW_DNS") != nullptr) {
    benchmark::RegisterBenchmark("test_servers/1000_behind_a_300ms_resolver_timeout_1s",
                                 test_servers, 1000, 0, 1, 300)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  } else {
    std::cout << "no slow resolver: run inside backend/tests/slow_dns/with_slow_dns for the "
                 "row behind a 300 ms resolver\n";
  }
  benchmark::RegisterBenchmark("get_servers/1000", get_servers)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(root);
  return 0;
}
