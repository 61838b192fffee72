// Importing a pasted subscription through add_sub, timed per link, with the bytes it writes to
// "config.json" in all; and the conversion of one share link, in links per second.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "commands/subscription_commands.h"
#include "config/settings_files.h"
#include "main/init_app.h"
#include "platform/async_runtime.h"
#include "shell/headless_app.h"
#include "xray/share_link.h"

namespace {

constexpr std::string_view reality_line =
    "vless://9f1c2a7e-5b0d-4c1e-8a3f-6d2b9e0c4a17@r.example:443?encryption=none"
    "&flow=xtls-rprx-vision&security=reality&sni=www.sni.example&fp=chrome"
    "&pbk=Qm7TzK2vRxw9LpHc4NsJ8dYe1UaGfBo3XkVqEi6Wt5M&sid=6ba85179e30d4fc2&spx=%2F&type=tcp"
    "#Reality%20%E4%BD%A0";

// Standard padded base64. Missing bytes read as 0 through b(k). For 4 input bytes, the group at
// i=0 gives 4 characters; the group at i=3 has left=1, so it gives 2 characters and "==", 8
// characters in all.
std::string to_base64(std::string_view bytes) {
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const auto b = [&](std::size_t k) {
      return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0u;
    };
    const unsigned group = (b(i) << 16) | (b(i + 1) << 8) | b(i + 2);
    const std::size_t left = bytes.size() - i;
    out += alphabet[(group >> 18) & 63];
    out += alphabet[(group >> 12) & 63];
    out += left > 1 ? alphabet[(group >> 6) & 63] : '=';
    out += left > 2 ? alphabet[group & 63] : '=';
  }
  return out;
}

// The real file accesses, counting the bytes written.
class counting_files : public nimbra::config::settings_files {
 public:
  // Forwards every call to the wrapped file access. Only replace adds to `written`, which keeps
  // growing across all iterations of a run.
  explicit counting_files(settings_files& real) : real_(real) {}
  nimbra::expected<std::string, nimbra::config::read_failure> read(
      const std::filesystem::path& path) override {
    return real_.read(path);
  }
  nimbra::expected<void, nimbra::config::replace_failure> replace(const std::filesystem::path& path,
                                                                  std::string_view text) override {
    written += text.size();
    return real_.replace(path, text);
  }
  nimbra::expected<void, nimbra::config::move_failure> move_without_replacing(
      const std::filesystem::path& from, const std::filesystem::path& to) override {
    return real_.move_without_replacing(from, to);
  }
  std::size_t written = 0;

 private:
  settings_files& real_;
};

// A data folder of its own with the start-up job run on it, once per process; removed at exit.
class bench_data_dir {
 public:
  // The pid in the folder name keeps parallel runs apart. Leftovers are removed, and both XDG
  // variables are set before init_app, so start-up uses this folder. A failed start-up aborts.
  bench_data_dir()
      : root_(std::filesystem::temp_directory_path() /
              ("nimbra-subscription-bench-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(root_);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
    auto app = std::make_shared<nimbra::shell::headless_app>("com.nimbra.dev");
    if (!nimbra::platform::block_on(nimbra::main::init_app(app))) {
      std::abort();
    }
  }
  ~bench_data_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::filesystem::path path() const { return root_ / "data" / "com.nimbra.dev"; }

 private:
  std::filesystem::path root_;
};

std::filesystem::path data_dir() {
  // The function-local static builds the folder once, on first use; its destructor removes the
  // folder at exit.
  static const bench_data_dir dir;
  return dir.path();
}

// Each link differs by its index; the newline-separated lines are base64-encoded as a pasted
// subscription.
std::string pasted_subscription(int links) {
  std::string text;
  for (int i = 0; i < links; ++i) {
    text += "trojan://pass-" + std::to_string(i) + "@host-" + std::to_string(i) +
            ".example:443?security=tls&type=ws&path=%2Fws#Server%20" + std::to_string(i) + "\n";
  }
  return to_base64(text);
}

void add_sub(benchmark::State& state) {
  const auto dir = data_dir();
  const int links = static_cast<int>(state.range(0));
  const std::string sub = pasted_subscription(links);
  counting_files files(nimbra::config::current_settings_files());
  // The counting wrapper replaces the settings file access for the whole loop. It must be reset to
  // nullptr before `files` goes out of scope.
  nimbra::config::use_settings_files_for_testing(&files);
  for (auto _ : state) {
    // Removing the servers folder and config.json untimed gives every import an empty data folder.
    state.PauseTiming();
    std::filesystem::remove_all(dir / "servers");
    std::filesystem::remove(dir / "config.json");
    state.ResumeTiming();
    const auto imported = nimbra::platform::block_on(nimbra::commands::add_sub(sub));
    if (!imported) {
      state.SkipWithError("the import failed");
      break;
    }
  }
  nimbra::config::use_settings_files_for_testing(nullptr);
  // kIsIterationInvariantRate gives links per second and kInvert turns that into seconds per link.
  // For example, 1,000 links in 500 ms is 2,000 per second, or 0.5 ms per link.
  state.counters["time_per_link"] =
      benchmark::Counter(static_cast<double>(links), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  // kAvgIterations divides the summed bytes by the iteration count; with Iterations(1) that equals
  // the bytes one import wrote.
  state.counters["config_bytes_written"] =
      benchmark::Counter(static_cast<double>(files.written), benchmark::Counter::kAvgIterations);
}

void convert_one_link(benchmark::State& state) {
  for (auto _ : state) {
    auto converted = nimbra::xray::share_link_to_outbound(
        reality_line, nimbra::xray::LinkRules::SubscriptionLine);
    benchmark::DoNotOptimize(converted);
  }
  // One converted link per iteration, so the reported item rate is links per second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// One wall-clock timed import per size, since each import needs the untimed clean-up first.
BENCHMARK(add_sub)->Arg(1000)->Arg(2000)->Arg(5000)->Iterations(1)->UseRealTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(convert_one_link)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
