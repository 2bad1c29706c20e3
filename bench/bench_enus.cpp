// The American English letter-to-sound rules: words per second through
// section 0 alone, the cost every word outside the lexicon pays.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "transcribe.h"

namespace {

// Every 50th dictionary word: some 2500 words of all lengths and spellings.
std::vector<std::string> dictionary_words() {
  std::vector<std::string> words;
  std::ifstream in(PRL_ENUS_DICT);
  std::string line;
  for (size_t n = 0; std::getline(in, line); ++n)
    if (n % 50 == 0) words.push_back(line.substr(0, line.find('\t')));
  return words;
}

void BM_EnUsLetterRules(benchmark::State &state) {
  prl::lexprune::Transcriber t;
  std::string error;
  if (!t.open(PRL_ENUS_RULES_LANG, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::vector<std::string> words = dictionary_words();
  size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(t.word(words[n++ % words.size()]));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_EnUsLetterRules);

}  // namespace
