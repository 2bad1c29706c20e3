// The American English letter-to-sound rules: words per second through
// section 0 alone, the cost every word outside the lexicon pays; and the
// check and the swap of the whole language file at start-up.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "contwork.h"
#include "transcribe.h"
#include "tts.h"
#include "ttsrules.h"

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

namespace {

// Start-up: the check of the whole American English language file (rules,
// phoneme table, lexicon), and its swap to machine byte order, as a speaker
// does them once before the first word.
std::vector<uint8_t> language_file() {
  std::ifstream in(PRL_ENUS_LANG, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr size_t kHeaderBytes = 512;

void BM_EnUsCheckImage(benchmark::State &state) {
  const std::vector<uint8_t> file = language_file();
  if (file.size() <= kHeaderBytes || tts_check_rules(file.data() + kHeaderBytes, file.size() - kHeaderBytes) != 0) {
    state.SkipWithError("the language file is refused");
    return;
  }
  // The letter rules take the quick path (else the figure is the careful decoder's).
  const uint8_t *image = file.data() + kHeaderBytes;
  const size_t table = tts_read32_stored(image + TTS_IMG_PHONEMES);
  const size_t start = tts_read32_stored(image + TTS_IMG_SECTION0), end = tts_read32_stored(image + TTS_IMG_SECTION1);
  if (!cw_check_section_quick(image + start, end - start, image + table, file.size() - kHeaderBytes - table)) {
    state.SkipWithError("the letter rules take the careful path");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(tts_check_rules(file.data() + kHeaderBytes, file.size() - kHeaderBytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_EnUsCheckImage)->Unit(benchmark::kMicrosecond);

void BM_EnUsSwapImage(benchmark::State &state) {
  const std::vector<uint8_t> file = language_file();
  std::vector<uint8_t> image = file;
  for (auto _ : state) {
    state.PauseTiming();
    image = file;  // a fresh copy in file byte order
    state.ResumeTiming();
    tts_swap_rules(image.data() + kHeaderBytes);
    benchmark::DoNotOptimize(image.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_EnUsSwapImage)->Unit(benchmark::kMicrosecond);

}  // namespace
