// The share-link mask on long outside lines, at two sizes a quarter apart: a linear mask takes four
// times as long on the larger one. The lines are a subscription's share links, a link whose query
// value is percent-encoded options without a key, and one whose name is a chain of "://".

#include <string>

#include <benchmark/benchmark.h>

#include "text/log_masks.h"

namespace {

std::string repeated(std::string text, std::string_view piece, std::size_t size) {
  while (text.size() < size) {
    text += piece;
  }
  return text;
}

std::string sample(std::int64_t kind, std::size_t size) {
  switch (kind) {
    case 0:
      return repeated({}, "vless://uuid@r.example:443?security=reality&sni=s.example#R\n", size);
    case 1:
      return repeated("trojan://p@h.example:443?plugin=", "%3B", size);
    default:
      return repeated("trojan://p@h.example:443#", "x://", size);
  }
}

void mask_link_lines(benchmark::State& state) {
  const auto text = sample(state.range(0), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    auto masked = nimbra::text::mask_link_lines(text);
    benchmark::DoNotOptimize(masked.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  constexpr const char* labels[] = {"share-link lines", "encoded options", "links in the name"};
  state.SetLabel(labels[state.range(0)]);
}

BENCHMARK(mask_link_lines)
    ->ArgsProduct({{0, 1, 2}, {1 << 20, 4 << 20}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
