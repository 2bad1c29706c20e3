// Acoustics of the voice: the sounds' spectra and timing as measured on the
// synthesized samples, each sound spoken in isolation from its phonetic
// symbol (no rules run).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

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
    {"iy", 290, 2290, 3010}, {"ih", 390, 1990, 2550}, {"eh", 530, 1840, 2480},
    {"ae", 660, 1720, 2410}, {"aa", 730, 1090, 2440}, {"ao", 570, 840, 2410},
    {"uh", 440, 1020, 2240}, {"uw", 320, 870, 2240},  {"ah", 640, 1190, 2390},
    {"er", 490, 1350, 1690},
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
