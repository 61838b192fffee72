// Outside values written into log lines: the whole escape (log_safe_in_full, which log_safe runs
// on the first characters of a value) against the plain copy that the log line made of them
// before, on a decoded subscription of 7.5 MB of NUL bytes (every byte escaped) and on
// 7.5 MB of share-link lines (nothing to escape). Run with
// --benchmark_enable_random_interleaving=true so that the two sides alternate.

#include <string>

#include <benchmark/benchmark.h>

#include "text/log_text.h"

namespace {

constexpr std::size_t decoded_size = 7'500'000;

std::string sample(std::int64_t kind) {
  if (kind == 0) {
    return std::string(decoded_size, '\0');
  }
  const std::string line =
      "vless://***@r.example:443?encryption=none&security=reality&sni=www.sni.example"
      "#Reality%20%E4%BD%A0 \xE4\xBD\xA0\n";
  std::string text;
  while (text.size() < decoded_size) {
    text += line;
  }
  text.pop_back();
  return text;
}

void label(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(state.range(0) == 0 ? "NUL bytes" : "share-link lines");
}

void plain_copy(benchmark::State& state) {
  const std::string text = sample(state.range(0));
  for (auto _ : state) {
    std::string copy(text);
    benchmark::DoNotOptimize(copy.data());
  }
  label(state, text);
}

void log_safe_in_full(benchmark::State& state) {
  const std::string text = sample(state.range(0));
  for (auto _ : state) {
    std::string escaped = nimbra::text::log_safe_in_full(text);
    benchmark::DoNotOptimize(escaped.data());
  }
  label(state, text);
}

BENCHMARK(plain_copy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(log_safe_in_full)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
