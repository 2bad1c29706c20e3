// Text to samples through the whole core with the fixture language: a text of
// 1000 words, reported as seconds of audio per second of CPU time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "corespeak.h"

namespace {

std::string ThousandWords() {
  const char *words[] = {"moon", "note", "sea", "test", "mole", "dune", "lid", "bat", "sun", "kid"};
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    text += words[(i * 7) % 10];
    text += (i % 12 == 11) ? ". " : (i % 5 == 4) ? ", " : " ";
  }
  return text;
}

void BM_TextToSamples(benchmark::State &state) {
  const int32_t rate = static_cast<int32_t>(state.range(0));
  const std::string text = ThousandWords();
  int64_t audio = 0;
  for (auto _ : state) {
    CoreSpeaker speaker;
    std::string error;
    if (!speaker.OpenFile(PRL_FIXTURE_LANG_RUNS, rate, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(rate) * 600);
    speaker.Speak(text, &samples);
    audio += static_cast<int64_t>(samples.size());
    benchmark::DoNotOptimize(samples.data());
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(static_cast<double>(audio) / rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextToSamples)->Arg(16000)->Arg(22050)->Unit(benchmark::kMillisecond);

}  // namespace
