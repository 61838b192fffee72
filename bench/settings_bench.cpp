// Load, change and save of a settings document holding 1,000 server entries, each step timed on
// its own.

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "config/settings_document.h"
#include "config/settings_store.h"

namespace {

using nlohmann::json;

// Writes a settings file of 1,000 server entries in saved form, then points the config path at it
// for load_config and save_config.
std::filesystem::path prepare_settings() {
  const auto dir = std::filesystem::temp_directory_path() / "nimbra-settings-bench";
  std::filesystem::create_directories(dir);
  json document = json::parse(R"({"sub":"https://sub.example.net/abc","servers":[],
    "manual_servers":[],"new":false,"auto_support":false,"selected_server":""})");
  for (int i = 0; i < 1000; ++i) {
    const std::string host = "server-" + std::to_string(i) + ".example.net";
    document["servers"].push_back(
        {{"Server " + std::to_string(i), {{"domain", host}, {"port", 443}}}});
  }
  const auto file = dir / "config.json";
  std::ofstream(file) << nimbra::config::saved_form(document);
  nimbra::config::set_config_path(file);
  return file;
}

const std::filesystem::path& settings_file() {
  // The static makes the file once per process, whichever of the three benchmarks runs first.
  static const auto file = prepare_settings();
  return file;
}

void load(benchmark::State& state) {
  settings_file();
  for (auto _ : state) {
    benchmark::DoNotOptimize(nimbra::config::load_config());
  }
}

void change(benchmark::State& state) {
  settings_file();
  // The document is loaded once outside the loop, so only the copy, the member change and
  // saved_form are timed.
  const json loaded = *nimbra::config::load_config();
  for (auto _ : state) {
    // The copy is taken in each iteration so every iteration changes the unmodified loaded
    // document.
    json document = loaded;
    (void)nimbra::config::set_member(document, "selected_server", "server-7.example.net");
    benchmark::DoNotOptimize(nimbra::config::saved_form(document));
  }
}

void save(benchmark::State& state) {
  settings_file();
  // The saved text is built once; the loop times only writing that same text, and the byte count
  // yields write throughput.
  const std::string text = nimbra::config::saved_form(*nimbra::config::load_config());
  for (auto _ : state) {
    nimbra::config::save_config(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(load)->Unit(benchmark::kMicrosecond);
BENCHMARK(change)->Unit(benchmark::kMicrosecond);
BENCHMARK(save)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
