// Rule interpreter throughput: a letter-to-sound section of a few hundred
// rules run over a few thousand words, one run per word.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "contwork.h"
#include "cwcodes.h"
#include "rule_image_builder.h"
#include "ttsctx.h"

namespace {

using Words = std::vector<uint16_t>;

constexpr uint32_t kLetter = 0x100, kSound = 0x200, kVowel = 0x1;
constexpr int kLetters = 26;

bool is_vowel(int i) { return i == 0 || i == 4 || i == 8 || i == 14 || i == 20; }

// Phonemes: letters 'a'-'z' (codes of record i), then their sounds 'A'-'Z'.
std::vector<TestPhoneme> phonemes() {
  std::vector<TestPhoneme> p;
  for (int i = 0; i < kLetters; ++i)
    p.push_back({std::string(1, static_cast<char>('a' + i)), kLetter | (is_vowel(i) ? kVowel : 0), 0xFFFFFFFF, {}});
  for (int i = 0; i < kLetters; ++i)
    p.push_back({std::string(1, static_cast<char>('A' + i)),
                 kSound | (is_vowel(i) ? kVowel : 0),
                 0xFFFFFFFF,
                 {0x0002, 8}});  // default duration
  return p;
}

void add_rule(Words &s, const Words &body, uint16_t begin = CW_RULE) {
  s.push_back(begin);
  s.push_back(static_cast<uint16_t>(2 + 2 * body.size()));
  s.insert(s.end(), body.begin(), body.end());
}

// Context rules for every letter (right letter, left letter, vowel after,
// two-letter spellings), a default rule per letter, then duration rules.
Words letter_to_sound(const RuleImageBuilder &b, int32_t *rules) {
  auto letter = [&b](int i) { return static_cast<uint16_t>(b.phoneme_code(static_cast<size_t>(i))); };
  auto sound = [&b](int i) { return static_cast<uint16_t>(b.phoneme_code(static_cast<size_t>(kLetters + i))); };
  const uint16_t vowel[4] = {0, kVowel | kLetter, 0, kVowel | kLetter};  // a vowel letter
  Words s{0};
  int32_t n = 0;
  for (int i = 0; i < kLetters; ++i) {
    for (int k = 1; k <= 8; ++k) {
      const int r = (i * 7 + k * 5) % kLetters;
      add_rule(s,
               {CW_SCAN_CODE, letter(i), CW_MATCH_CODE, letter(r), CW_REPLACE, 0x0218, sound(i), sound(r), CW_CHANGED});
      ++n;
    }
    const int l = (i * 3 + 1) % kLetters;
    add_rule(s, {CW_SCAN_CODE, letter(i), CW_LEFT_OF_FOCUS, CW_MATCH_CODE_LEFT, letter(l), CW_REPLACE, 0x010C,
                 sound((i + 1) % kLetters), CW_CHANGED});
    add_rule(s, {CW_SCAN_CODE, letter(i), CW_MATCH_FEAT, vowel[0], vowel[1], vowel[2], vowel[3], CW_OPT_CODE, letter(l),
                 CW_REPLACE, 0x010C, sound(i), CW_CHANGED});
    add_rule(s, {CW_SCAN_CODE, letter(i), CW_REPEAT_ELEM, 0x0101, 0x400A, 0, kLetter, 0, kLetter, CW_MATCH_CODE,
                 letter(i), CW_DELETE, 1});
    n += 3;
  }
  for (int i = 0; i < kLetters; ++i) {
    add_rule(s, {CW_SCAN_CODE, letter(i), CW_REPLACE, 0x010C, sound(i), CW_CHANGED});
    ++n;
  }
  // Durations: vowels before two consonants are shorter, every sound gets its own entry.
  add_rule(s, {CW_SCAN_FEAT, 0,         kVowel,     0, kVowel, CW_REPEAT_ELEM, 0x0200,
               0x400A,       0,         0,          0, kVowel, CW_GET_ATTR,    0x0000,
               0x0000,       CW_LOAD_R, CW_MUL_SHR, 3, 2,      CW_SET_ATTR_U8, 0x0000,
               0x0000,       CW_CHANGED});
  add_rule(s, {CW_SCAN_FEAT, 0, kSound, 0, kSound, CW_GET_ATTR, 0x0000, 0x0000, CW_LOAD_R, CW_ADD, 1, CW_PUSH_A,
               CW_SET_ATTR_U8, 0x0000, 0x0000, CW_CHANGED});
  n += 2;
  s.push_back(CW_END);
  *rules = n;
  return s;
}

std::vector<std::string> words(size_t count) {
  std::mt19937 rng(470);
  std::vector<std::string> w;
  for (size_t i = 0; i < count; ++i) {
    std::string word;
    for (size_t len = 3 + rng() % 8; len > 0; --len) word.push_back(static_cast<char>('a' + rng() % kLetters));
    w.push_back(word);
  }
  return w;
}

void BM_LetterToSound(benchmark::State &state) {
  RuleImageBuilder b;
  b.phonemes = phonemes();
  int32_t rules = 0;
  b.sections[0] = letter_to_sound(b, &rules);
  const std::vector<uint8_t> file = b.build();
  const size_t start = image_get32(file, 36), end = image_get32(file, 40), table = image_get32(file, 32);
  if (cw_check_section(file.data() + start, end - start, file.data() + table, file.size() - table, nullptr) != 0) {
    state.SkipWithError("the benchmark section does not decode");
    return;
  }
  std::vector<uint8_t> image = file;
  tts_context *ctx = nullptr;
  if (tts_ctrl(reinterpret_cast<tts_context *>(&ctx), CMD_INIT, 256) != 0 ||
      tts_ctrl(nullptr, CMD_SWAP_RULES, reinterpret_cast<intptr_t>(image.data())) != 0 ||
      tts_ctrl(ctx, CMD_RULES, reinterpret_cast<intptr_t>(image.data())) != 0) {
    state.SkipWithError("the benchmark image does not bind");
    if (ctx) tts_ctrl(ctx, CMD_EXIT, 0);
    return;
  }
  const std::vector<std::string> list = words(static_cast<size_t>(state.range(0)));
  uint64_t steps = 0;
  uint64_t runs = 0;
  for (auto _ : state) {
    for (const std::string &w : list) {
      tps_parse(ctx, 0, w.data(), w.data() + w.size());
      const uint16_t status = cw_run(ctx, ctx->section[0]);
      if (status != 0) {
        state.SkipWithError("a run failed");
        tts_ctrl(ctx, CMD_EXIT, 0);
        return;
      }
      steps += ctx->cw.steps;
      tpe_release_pending(ctx);
    }
    runs += list.size();
  }
  state.counters["rules/s"] = benchmark::Counter(static_cast<double>(runs) * rules, benchmark::Counter::kIsRate);
  state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(runs), benchmark::Counter::kIsRate);
  state.counters["rules"] = rules;
  tts_ctrl(ctx, CMD_EXIT, 0);
}

BENCHMARK(BM_LetterToSound)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
