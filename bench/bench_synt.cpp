// The formant synthesizer's sample generator alone: samples per second at
// the engine's two sample rates, for a frame with every branch on (voicing,
// aspiration, nasal, frication) and for the sets the voices use most:
// the cascade alone (vowels), with the nasal branch, with frication, and
// frication alone (voiceless fricatives).
#include <benchmark/benchmark.h>

#include <vector>

#include "synt.h"
#include "syntstate.h"

namespace {

void BM_SyntGenerator(benchmark::State &state) {
  const auto rate = static_cast<int32_t>(state.range(0));
  synt_state *s = nullptr;
  if (synt_create(&s, SYNT_TYPE_FORMANT) != SYNT_OK || synt_ctrl(s, SYNT_SAMPLE_RATE, rate) != SYNT_OK) {
    state.SkipWithError("cannot create the synthesizer");
    return;
  }
  // Branches: 4 the cascade (voicing and aspiration), 2 nasal, 1 frication.
  const auto branches = static_cast<int32_t>(state.range(1));
  synt_frame frame{};
  for (int32_t e = 0; e < SYNT_USED_PARAMS; ++e) frame.word[e + 1] = synt_table_a[e].value;
  frame.word[1 + SYNT_A0] = (branches & 4) ? 24 : 0;
  frame.word[1 + SYNT_AH] = (branches & 4) ? 12 : 0;
  frame.word[1 + SYNT_AN] = (branches & 2) ? 10 : 0;
  frame.word[1 + SYNT_AC] = (branches & 1) ? 14 : 0;
  frame.word[1 + SYNT_AK] = 8;
  s->update(s, &frame);

  std::vector<int16_t> buffer(static_cast<size_t>(rate / 100));  // one frame period
  for (auto _ : state) {
    s->generator(s, buffer.data(), static_cast<int32_t>(buffer.size()));
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
  state.counters["realtime_x"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(buffer.size()) / rate, benchmark::Counter::kIsRate);
  synt_ctrl(s, SYNT_DESTROY, 0);
}

BENCHMARK(BM_SyntGenerator)->ArgNames({"rate", "branches"})->ArgsProduct({{16000, 22050}, {7, 4, 6, 5, 1}});

}  // namespace
