// Acoustics of the voice: the sounds' spectra and timing as measured on the
// synthesized samples, each sound spoken in isolation from its phonetic
// symbol (no rules run).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "analysis.h"
#include "voice.h"

namespace {

constexpr int32_t kRate = Voice::kRate;
constexpr size_t kFrame = Voice::kFrame;

// The frequency the synthesizer's scale gives nearest to `hz`.
double on_scale(double hz) {
  double index = std::round(3 + 24 * std::log2(hz / 200.0));
  return 200.0 * std::pow(2.0, (index - 3) / 24.0);
}

struct VowelCase {
  const char *symbol;
  double f1, f2, f3;
};

// The targets of the monophthongs (the values make_phonemes.py holds).
const VowelCase kVowels[] = {
    {"iy", 300, 2300, 3000}, {"ih", 430, 2030, 2680}, {"eh", 580, 1800, 2600}, {"ae", 590, 1950, 2600},
    {"aa", 750, 1150, 2500}, {"ao", 600, 900, 2500},  {"uh", 470, 1120, 2430}, {"uw", 380, 1000, 2340},
    {"ah", 620, 1200, 2550}, {"er", 470, 1380, 1710},
};

// Each formant target is matched by the nearest measured resonance.
double nearest(const std::vector<double> &found, double target) {
  double best = 0;
  for (double f : found)
    if (best == 0 || std::fabs(f - target) < std::fabs(best - target)) best = f;
  return best;
}

// The samples of the last 6 frames at full voicing (frame word 20 is A0):
// the vowel's steady state, after the formants' transitions.
std::pair<size_t, size_t> steady_state(const Voice &v) {
  const auto &f = v.frames();
  int16_t top = 0;
  for (const auto &w : f) top = std::max(top, w[20]);
  size_t last = 0;
  for (size_t i = 0; i < f.size(); ++i)
    if (f[i][20] == top) last = i + 1;
  return {(last - 6) * kFrame, last * kFrame};
}

TEST(EnUsAcoustics, VowelFormantsInSteadyState) {
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : kVowels) {
    SCOPED_TRACE(c.symbol);
    auto s = v.speak_phonetic(std::string("@_") + c.symbol + ".");
    auto [from, to] = steady_state(v);
    auto found = analysis::formants(s, from, to, kRate);
    for (double target : {c.f1, c.f2, c.f3}) {
      double want = on_scale(target);
      double got = nearest(found, want);
      EXPECT_NEAR(got, want, 0.10 * want);
    }
  }
}

}  // namespace

namespace {

// Per-frame RMS of an utterance.
std::vector<double> frame_levels(const std::vector<int16_t> &s) {
  std::vector<double> r;
  for (size_t f = 0; f + kFrame <= s.size(); f += kFrame) r.push_back(analysis::rms(s, f, f + kFrame));
  return r;
}

// The frames of the sound between two aa vowels: the frames whose level
// below 1 kHz (where the vowels are strong and frication and bursts weak)
// is below a third of the vowels' peak, between the vowels.
std::pair<size_t, size_t> between_vowels(const std::vector<int16_t> &s) {
  const auto level = frame_levels(analysis::low_pass(s, 1000, kRate));
  double top = 0;
  for (double x : level) top = std::max(top, x);
  size_t i = 0;
  while (i < level.size() && level[i] < top / 3) ++i;   // to the first vowel
  while (i < level.size() && level[i] >= top / 3) ++i;  // past it
  size_t j = i;
  while (j < level.size() && level[j] < top / 3) ++j;  // to the second vowel
  return {i, j};
}

}  // namespace

TEST(EnUsAcoustics, VoicelessFricativesHaveNoVoicing) {
  Voice v;
  ASSERT_TRUE(v.ok());
  struct Case {
    const char *symbol;
    bool voiced;
  };
  const Case cases[] = {{"s", false}, {"sH", false}, {"f", false}, {"tH", false},
                        {"h", false}, {"z", true},   {"zH", true}, {"v", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.symbol);
    auto s = v.speak_phonetic(std::string("@_aa") + c.symbol + "aa.");
    auto [from, to] = between_vowels(s);
    ASSERT_GT(to, from + 4);
    // The middle of the fricative: no period (in the voice bar's band, below
    // the noise), and little energy below 300 Hz.
    size_t a = (from + 1) * kFrame, b = (to - 1) * kFrame;
    double low = analysis::band_share(s, a, b, kRate, 50, 300);
    if (c.voiced) {
      EXPECT_GT(analysis::pitch(analysis::low_pass(s, 1000, kRate), a, b, kRate), 0);
      EXPECT_GT(low, 0.05);
    } else {
      EXPECT_EQ(analysis::pitch(s, a, b, kRate), 0);
      EXPECT_LT(low, 0.1);
    }
  }
}

namespace {

struct Noise {
  double level;   // RMS of the part above 2 kHz
  double middle;  // share of that part between 2 and 4 kHz
};

// The frication of the fricative `symbol` between two aa vowels, over its
// middle (at most 32 ms).
Noise frication(Voice &v, const std::string &symbol) {
  auto s = v.speak_phonetic("@_aa" + symbol + "aa.");
  auto [from, to] = between_vowels(s);
  size_t centre = (from + to) * kFrame / 2, half = std::min<size_t>(256, (to - from) * kFrame / 2 - kFrame);
  size_t a = centre - half, b = centre + half;
  double high = analysis::band_share(s, a, b, kRate, 2000, 8000);
  double mid = analysis::band_share(s, a, b, kRate, 2000, 4000);
  return {analysis::rms(s, a, b) * std::sqrt(high), high > 0 ? mid / high : 0};
}

}  // namespace

// Sibilants are the strong fricatives, s and z high, sH and zH lower; the
// voiced fricatives have the noise of their voiceless partners but weaker:
// z and zH somewhat, v and dH much.
TEST(EnUsAcoustics, FricationLevelsAndBands) {
  Voice v;
  ASSERT_TRUE(v.ok());
  const Noise s = frication(v, "s"), z = frication(v, "z"), sh = frication(v, "sH"), zh = frication(v, "zH");
  const Noise f = frication(v, "f"), vv = frication(v, "v"), th = frication(v, "tH"), dh = frication(v, "dH");
  for (const auto &[weak, strong, lo, hi] : {std::tuple{z, s, 0.25, 0.9}, std::tuple{zh, sh, 0.25, 0.9},
                                             std::tuple{vv, f, 0.0, 0.5}, std::tuple{dh, th, 0.0, 0.5}}) {
    EXPECT_GT(weak.level, lo * strong.level);
    EXPECT_LT(weak.level, hi * strong.level);
  }
  EXPECT_GT(s.level, 2 * f.level);
  EXPECT_GT(sh.level, 2 * th.level);
  EXPECT_GT(sh.middle, 0.5);  // sH peaks below 4 kHz
  EXPECT_LT(s.middle, 0.3);   // s above it
  EXPECT_LT(z.middle, 0.3);
}

TEST(EnUsAcoustics, StopsCloseThenBurst) {
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const char *stop : {"p", "t", "k", "b", "d", "g"}) {
    SCOPED_TRACE(stop);
    bool voiced = std::string("bdg").find(stop) != std::string::npos;
    auto s = v.speak_phonetic(std::string("@_aa") + stop + "aa.");
    auto level = frame_levels(s);
    auto [from, to] = between_vowels(s);
    ASSERT_GT(to, from + 3);
    double vowel = 0;
    for (double x : level) vowel = std::max(vowel, x);
    // The quietest frame is the closure: near silence for a voiceless stop,
    // a weak voice bar for a voiced one.
    size_t closure = from;
    for (size_t f = from; f < to; ++f)
      if (level[f] < level[closure]) closure = f;
    EXPECT_LT(level[closure], vowel * (voiced ? 0.15 : 0.005));
    // Then, before the vowel, the release: a frame with much of its energy
    // above 1 kHz (the voice bar has none there), for a voiceless stop also
    // far louder than the closure.
    double best = 0;
    for (size_t f = closure + 1; f < to; ++f)
      if (voiced || level[f] > 8 * level[closure] + 20)
        best = std::max(best, analysis::band_share(s, f * kFrame, (f + 1) * kFrame, kRate, 1000, 8000));
    EXPECT_GT(best, voiced ? 0.2 : 0.5);
  }
}
