// Acoustics of the voice: the sounds' spectra and timing as measured on the
// synthesized samples, each sound spoken in isolation from its phonetic
// symbol (no rules run). From the language's tables: vowels.txt (vowel |
// F1 | F2 | F3, the targets its phonemes are made from) and
// tests/acoustics.txt:
//   vowel-carrier | before | after      around a vowel spoken alone
//   consonant-carrier | before | after  around a consonant between vowels
//   fricative | symbol | voiced|voiceless
//   stop | symbol | voiced|voiceless
//   frication-weaker | weak | strong | low | high
//                  the weak one's frication level is low..high x the strong's
//   frication-louder | a | b | factor   a's frication above factor x b's
//   frication-middle | symbol | above|below | share
//                  share of its frication between 2 and 4 kHz
//   voice-bar | symbol | low | high
//                  a voiced fricative's voicing: its level below 400 Hz over
//                  its middle against the loudest frame of the vowel before
//                  it, low..high dB
//   nasal | symbol | low share | high share [| least high share]
//                  the murmur: at least the low share of its energy below
//                  500 Hz, at most the high share above 1 kHz (and at least
//                  the least high share)
//   murmur-level | symbol | low | high
//                  the murmur's level over its middle against the loudest
//                  frame of the vowel before it, low..high dB
//   burst-lower | a | b  a's release has its spectral centre below b's
//   burst-low | stop | share  at least the share of its release's energy
//                  lies between 300 Hz and 1 kHz
//   formant-levels | vowel | F2 - F1 | F3 - F1 | tolerance
//                  the spectrum's peak near F2 and F3 against its peak
//                  near F1 (each within 15 % of the vowel's target), in dB
//   vowel-level | vowel | reference | dB | tolerance
//                  the vowel's level (RMS of its steady state) against the
//                  reference vowel's, in dB
//   voice-onset | stop | low | high
//                  from the stop's release to the voicing of the vowel
//                  after it, low..high milliseconds
//   burst | symbol | present|absent
//                  a release after a closure (silent above 1 kHz) between
//                  the vowels
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "analysis.h"
#include "syntstate.h"
#include "tables.h"
#include "voice.h"

namespace {

constexpr int32_t kRate = Voice::kRate;
constexpr size_t kFrame = Voice::kFrame;

using namespace voice_tables;

// The frequency the synthesizer's scale gives nearest to `hz` (on a log scale).
double on_scale(double hz) {
  double best = synt_freq_scale[0];
  for (double f : synt_freq_scale)
    if (std::fabs(std::log(f / hz)) < std::fabs(std::log(best / hz))) best = f;
  return best;
}

// The one row of `kind` in tests/acoustics.txt: its two fields.
std::pair<std::string, std::string> carrier(const char *kind) {
  auto r = rows("acoustics", kind);
  if (r.size() != 1 || r[0].size() != 2) {
    ADD_FAILURE() << "tests/acoustics.txt wants one " << kind << " | before | after row";
    return {};
  }
  return {r[0][0], r[0][1]};
}

// The symbol spoken between the consonant carrier's vowels.
std::string between(const std::string &symbol) {
  auto [before, after] = carrier("consonant-carrier");
  return before + symbol + after;
}

// Each formant target is matched by the nearest measured resonance.
double nearest(const std::vector<double> &found, double target) {
  double best = 0;
  for (double f : found)
    if (best == 0 || std::fabs(f - target) < std::fabs(best - target)) best = f;
  return best;
}

// The samples of the last 6 frames at full voicing: the vowel's steady
// state, after the formants' transitions.
std::pair<size_t, size_t> steady_state(const Voice &v) {
  const auto &f = v.frames();
  const int32_t a0 = frame_word(SYNT_A0);
  int16_t top = 0;
  for (const auto &w : f) top = std::max(top, w[a0]);
  size_t last = 0;
  for (size_t i = 0; i < f.size(); ++i)
    if (f[i][a0] == top) last = i + 1;
  if (last < 6) return {0, 0};
  return {(last - 6) * kFrame, last * kFrame};
}

TEST(VoiceAcoustics, VowelFormantsInSteadyState) {
  bool found_table = false;
  auto vowels = read("vowels.txt", &found_table);
  if (!found_table) GTEST_SKIP() << "no vowels.txt";
  auto [before, after] = carrier("vowel-carrier");
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : vowels) {
    ASSERT_EQ(c.size(), 4u) << "vowel | F1 | F2 | F3";
    SCOPED_TRACE(c[0]);
    auto s = v.speak_phonetic(before + c[0] + after);
    auto [from, to] = steady_state(v);
    ASSERT_GT(to, from);
    auto found = analysis::formants(s, from, to, kRate);
    for (double target : {number(c[1]), number(c[2]), number(c[3])}) {
      double want = on_scale(target);
      double got = nearest(found, want);
      EXPECT_NEAR(got, want, 0.10 * want);
    }
  }
}

TEST(VoiceAcoustics, VowelFormantLevelsAgainstF1) {
  bool found_table = false;
  auto vowels = read("vowels.txt", &found_table);
  auto cases = rows("acoustics", "formant-levels");
  if (!found_table || cases.empty()) GTEST_SKIP() << "no formant-levels rows";
  auto [before, after] = carrier("vowel-carrier");
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 4u) << "formant-levels | vowel | F2 - F1 | F3 - F1 | tolerance";
    SCOPED_TRACE(c[0]);
    auto target = std::find_if(vowels.begin(), vowels.end(), [&](const Row &r) { return !r.empty() && r[0] == c[0]; });
    ASSERT_NE(target, vowels.end()) << "not in vowels.txt";
    auto s = v.speak_phonetic(before + c[0] + after);
    auto [from, to] = steady_state(v);
    ASSERT_GT(to, from);
    double level[3];
    for (int32_t k = 0; k < 3; ++k) {
      const double hz = number((*target)[static_cast<size_t>(k) + 1]);
      level[k] = analysis::peak_level_db(s, from, to, kRate, 0.85 * hz, 1.15 * hz);
    }
    const double tolerance = number(c[3]);
    EXPECT_NEAR(level[1] - level[0], number(c[1]), tolerance) << "F2 - F1";
    EXPECT_NEAR(level[2] - level[0], number(c[2]), tolerance) << "F3 - F1";
  }
}

TEST(VoiceAcoustics, VowelLevelsAgainstAReference) {
  auto cases = rows("acoustics", "vowel-level");
  if (cases.empty()) GTEST_SKIP() << "no vowel-level rows";
  auto [before, after] = carrier("vowel-carrier");
  Voice v;
  ASSERT_TRUE(v.ok());
  auto level = [&](const std::string &symbol) {
    auto s = v.speak_phonetic(before + symbol + after);
    auto [from, to] = steady_state(v);
    EXPECT_GT(to, from) << symbol << ": no steady state";
    return to > from ? 20 * std::log10(std::max(analysis::rms(s, from, to), 1e-9)) : 0.0;
  };
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 4u) << "vowel-level | vowel | reference | dB | tolerance";
    SCOPED_TRACE(c[0]);
    EXPECT_NEAR(level(c[0]) - level(c[1]), number(c[2]), number(c[3]));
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

// A consonant between two vowels, measured over its inner frames by
// `measure(samples, from, to)`, in dB against the loudest frame of the vowel
// before it; NaN (which fails any range) when no consonant stands out.
template <typename Measure>
double against_vowel_before(Voice &v, const std::string &symbol, Measure measure) {
  auto s = v.speak_phonetic(between(symbol));
  auto [from, to] = between_vowels(s);
  EXPECT_GT(to, from + 2);
  if (to <= from + 2) return std::nan("");
  const auto level = frame_levels(s);
  const double vowel = *std::max_element(level.begin(), level.begin() + static_cast<std::ptrdiff_t>(from));
  const double part = measure(s, (from + 1) * kFrame, (to - 1) * kFrame);
  return 20 * std::log10(std::max(part, 1e-9) / std::max(vowel, 1e-9));
}

}  // namespace

// "voiced" or "voiceless" of a fricative or stop row.
bool voiced(const Row &r) {
  EXPECT_TRUE(r.size() == 2 && (r[1] == "voiced" || r[1] == "voiceless")) << r[0] << ": voiced or voiceless";
  return r.size() == 2 && r[1] == "voiced";
}

TEST(VoiceAcoustics, VoicelessFricativesHaveNoVoicing) {
  auto cases = rows("acoustics", "fricative");
  if (cases.empty()) GTEST_SKIP() << "no fricative rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &row : cases) {
    struct {
      std::string symbol;
      bool voiced;
    } c{row[0], voiced(row)};
    SCOPED_TRACE(c.symbol);
    auto s = v.speak_phonetic(between(c.symbol));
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

// The voice bar under a voiced fricative's noise, against the vowel before it.
TEST(VoiceAcoustics, VoicedFricativesHaveAWeakVoiceBar) {
  auto cases = rows("acoustics", "voice-bar");
  if (cases.empty()) GTEST_SKIP() << "no voice-bar rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &r : cases) {
    ASSERT_EQ(r.size(), 3u) << "voice-bar | symbol | low | high";
    SCOPED_TRACE(r[0]);
    const double db = against_vowel_before(v, r[0], [](const std::vector<int16_t> &s, size_t a, size_t b) {
      return analysis::rms(s, a, b) * std::sqrt(analysis::band_share(s, a, b, kRate, 50, 400));
    });
    EXPECT_GE(db, number(r[1]));
    EXPECT_LE(db, number(r[2]));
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
  auto s = v.speak_phonetic(between(symbol));
  auto [from, to] = between_vowels(s);
  if (to < from + 3) {
    ADD_FAILURE() << symbol << ": no fricative between the vowels";
    return {0, 0};
  }
  size_t centre = (from + to) * kFrame / 2, half = std::min<size_t>(256, (to - from) * kFrame / 2 - kFrame);
  size_t a = centre - half, b = centre + half;
  double high = analysis::band_share(s, a, b, kRate, 2000, 8000);
  double mid = analysis::band_share(s, a, b, kRate, 2000, 4000);
  return {analysis::rms(s, a, b) * std::sqrt(high), high > 0 ? mid / high : 0};
}

}  // namespace

// The frication of each fricative against the others': which is stronger,
// by how much, and where its noise lies.
TEST(VoiceAcoustics, FricationLevelsAndBands) {
  auto weaker = rows("acoustics", "frication-weaker"), louder = rows("acoustics", "frication-louder");
  auto middle = rows("acoustics", "frication-middle");
  if (weaker.empty() && louder.empty() && middle.empty()) GTEST_SKIP() << "no frication rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &r : weaker) {
    ASSERT_EQ(r.size(), 4u) << "frication-weaker | weak | strong | low | high";
    SCOPED_TRACE(r[0] + " against " + r[1]);
    const Noise weak = frication(v, r[0]), strong = frication(v, r[1]);
    EXPECT_GT(weak.level, number(r[2]) * strong.level);
    EXPECT_LT(weak.level, number(r[3]) * strong.level);
  }
  for (const auto &r : louder) {
    ASSERT_EQ(r.size(), 3u) << "frication-louder | a | b | factor";
    SCOPED_TRACE(r[0] + " against " + r[1]);
    EXPECT_GT(frication(v, r[0]).level, number(r[2]) * frication(v, r[1]).level);
  }
  for (const auto &r : middle) {
    ASSERT_TRUE(r.size() == 3u && (r[1] == "above" || r[1] == "below"))
        << "frication-middle | symbol | above|below | share";
    SCOPED_TRACE(r[0]);
    const double share = frication(v, r[0]).middle;
    if (r[1] == "above")
      EXPECT_GT(share, number(r[2]));
    else
      EXPECT_LT(share, number(r[2]));
  }
}

TEST(VoiceAcoustics, StopsCloseThenBurst) {
  auto cases = rows("acoustics", "stop");
  if (cases.empty()) GTEST_SKIP() << "no stop rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &row : cases) {
    const std::string &stop = row[0];
    SCOPED_TRACE(stop);
    const bool is_voiced = voiced(row);
    auto s = v.speak_phonetic(between(stop));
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
    EXPECT_LT(level[closure], vowel * (is_voiced ? 0.15 : 0.005));
    // Then, before the vowel, the release: a frame with a good part of its
    // energy above 1 kHz (the voice bar has none there; a labial burst,
    // falling from below 1 kHz, has about a third there in recorded
    // speech), for a voiceless stop also far louder than the closure.
    double best = 0;
    for (size_t f = closure + 1; f < to; ++f)
      if (is_voiced || level[f] > 8 * level[closure] + 20)
        best = std::max(best, analysis::band_share(s, f * kFrame, (f + 1) * kFrame, kRate, 1000, 8000));
    EXPECT_GT(best, is_voiced ? 0.1 : 0.3);
  }
}

namespace {

// The release of the stop `symbol` between two aa vowels: of the frames
// after the closure, the one with the largest share of its energy above
// 1 kHz (a voice bar has none there, the vowel little); 0 when none.
std::pair<analysis::Samples, size_t> release(Voice &v, const std::string &symbol) {
  auto s = v.speak_phonetic(between(symbol));
  auto level = frame_levels(s);
  auto [from, to] = between_vowels(s);
  size_t closure = from;
  for (size_t f = from; f < to; ++f)
    if (level[f] < level[closure]) closure = f;
  size_t best = 0;
  double share = 0;
  for (size_t f = closure + 1; f < to; ++f) {
    const double x = analysis::band_share(s, f * kFrame, (f + 1) * kFrame, kRate, 1000, 8000);
    if (x > share) {
      share = x;
      best = f;
    }
  }
  return {s, best};
}

}  // namespace

// Nasals: a murmur, strong below 500 Hz and weak above 1 kHz.
TEST(VoiceAcoustics, NasalsHaveALowMurmur) {
  auto cases = rows("acoustics", "nasal");
  if (cases.empty()) GTEST_SKIP() << "no nasal rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &r : cases) {
    ASSERT_TRUE(r.size() == 3u || r.size() == 4u) << "nasal | symbol | low share | high share [| least high share]";
    SCOPED_TRACE(r[0]);
    auto s = v.speak_phonetic(between(r[0]));
    auto [from, to] = between_vowels(s);
    ASSERT_GT(to, from + 2);
    const size_t a = (from + 1) * kFrame, b = (to - 1) * kFrame;
    EXPECT_GT(analysis::band_share(s, a, b, kRate, 50, 500), number(r[1]));
    const double high = analysis::band_share(s, a, b, kRate, 1000, 8000);
    EXPECT_LT(high, number(r[2]));
    if (r.size() == 4u) {
      EXPECT_GT(high, number(r[3]));
    }
  }
}

// The murmur's level against the vowel before it.
TEST(VoiceAcoustics, NasalMurmurLevelAgainstTheVowel) {
  auto cases = rows("acoustics", "murmur-level");
  if (cases.empty()) GTEST_SKIP() << "no murmur-level rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &r : cases) {
    ASSERT_EQ(r.size(), 3u) << "murmur-level | symbol | low | high";
    SCOPED_TRACE(r[0]);
    const double db = against_vowel_before(
        v, r[0], [](const std::vector<int16_t> &s, size_t a, size_t b) { return analysis::rms(s, a, b); });
    EXPECT_GE(db, number(r[1]));
    EXPECT_LE(db, number(r[2]));
  }
}

// Bursts by place: the spectrum of the release depends on where the closure was.
TEST(VoiceAcoustics, BurstSpectraDependOnPlace) {
  auto cases = rows("acoustics", "burst-lower");
  if (cases.empty()) GTEST_SKIP() << "no burst-lower rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  auto centre = [&](const std::string &stop) {
    auto [s, f] = release(v, stop);
    EXPECT_GT(f, 0u) << stop << ": no release";
    return analysis::centroid(s, f * kFrame, (f + 1) * kFrame, kRate, 300, 7800);
  };
  for (const auto &r : cases) {
    ASSERT_EQ(r.size(), 2u) << "burst-lower | a | b";
    SCOPED_TRACE(r[0] + " below " + r[1]);
    EXPECT_LT(centre(r[0]), centre(r[1]));
  }
}

// Bursts keep energy below 1 kHz, as recorded releases do: a release whose
// low frequencies are cut away sounds like a click or is not heard at all.
TEST(VoiceAcoustics, BurstsKeepTheirLowFrequencies) {
  auto cases = rows("acoustics", "burst-low");
  if (cases.empty()) GTEST_SKIP() << "no burst-low rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &r : cases) {
    ASSERT_EQ(r.size(), 2u) << "burst-low | stop | share";
    SCOPED_TRACE(r[0]);
    auto [s, f] = release(v, r[0]);
    ASSERT_GT(f, 0u) << "no release";
    EXPECT_GT(analysis::band_share(s, f * kFrame, (f + 1) * kFrame, kRate, 300, 1000), number(r[1]));
  }
}

namespace {

constexpr size_t kMs = kRate / 1000;

// The samples above about 1 kHz: three times the difference from the
// low-passed samples, so that a voice bar (below 500 Hz) leaves nearly
// nothing.
analysis::Samples high_band(const analysis::Samples &s) {
  analysis::Samples high = s;
  for (int32_t pass = 0; pass < 3; ++pass) {
    const auto low = analysis::low_pass(high, 1000, kRate);
    for (size_t i = 0; i < high.size(); ++i) high[i] = static_cast<int16_t>(high[i] - low[i]);
  }
  return high;
}

// Where a stop between the consonant carrier's vowels closes and releases,
// in samples, measured above 1 kHz (where a voice bar in the closure has
// nearly nothing) over 5 ms windows in 1 ms steps: the closure is the first
// run of at least 20 ms, after the first vowel has begun, whose windows all
// lie more than 35 dB below the loudest frame's; the release the first
// window after it that comes back above 30 dB below that frame's. {0, 0}
// when there is no such closure.
std::pair<size_t, size_t> closure_and_release(const analysis::Samples &s) {
  const auto high = high_band(s);
  const auto level = frame_levels(s);
  double top = 0, top_high = 0;
  for (double x : level) top = std::max(top, x);
  for (size_t f = 0; f + kFrame <= high.size(); f += kFrame)
    top_high = std::max(top_high, analysis::rms(high, f, f + kFrame));
  size_t at = 0;
  while (at < level.size() && level[at] < top / 3) ++at;  // the first vowel
  at *= kFrame;
  const size_t window = 5 * kMs;
  size_t run = 0;
  for (; at + window <= s.size(); at += kMs) {
    if (analysis::rms(high, at, at + window) < top_high * 0.0178) {
      ++run;
    } else if (run >= 20) {
      break;
    } else {
      run = 0;
    }
  }
  if (run < 20) return {0, 0};
  for (size_t r = at; r + window <= s.size(); r += kMs)
    if (analysis::rms(high, r, r + window) > top_high * 0.0316) return {at - run * kMs, r};
  return {0, 0};
}

// The onset of voicing after `from`: the start of the first 20 ms window
// (in 1 ms steps) whose part below 500 Hz has a period and a level at least
// a tenth of the vowels' there, and the voicing then goes on; npos when none.
size_t voicing_onset(const analysis::Samples &s, size_t from) {
  const auto low = analysis::low_pass(s, 500, kRate);
  double top = 0;
  for (size_t f = 0; f + kFrame <= low.size(); f += kFrame) top = std::max(top, analysis::rms(low, f, f + kFrame));
  const size_t window = 20 * kMs;
  auto voiced = [&](size_t at) {
    return analysis::rms(low, at, at + window) > top / 10 && analysis::pitch(low, at, at + window, kRate) > 0;
  };
  for (size_t at = from; at + 2 * window <= s.size(); at += kMs)
    if (voiced(at) && voiced(at + window / 2) && voiced(at + window)) return at;
  return std::string::npos;
}

}  // namespace

// Voice onset time: aspirated stops keep the glottis open for a while after
// their release, unaspirated ones voice almost at once.
TEST(VoiceAcoustics, VoiceOnsetAfterStops) {
  auto cases = rows("acoustics", "voice-onset");
  if (cases.empty()) GTEST_SKIP() << "no voice-onset rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &r : cases) {
    ASSERT_EQ(r.size(), 3u) << "voice-onset | stop | low | high";
    SCOPED_TRACE(r[0]);
    auto s = v.speak_phonetic(between(r[0]));
    auto [closure, release] = closure_and_release(s);
    ASSERT_GT(release, 0u) << "no closure and release";
    const size_t onset = voicing_onset(s, release);
    ASSERT_NE(onset, std::string::npos) << "no voicing after the release";
    const double ms = static_cast<double>(onset - release) / kMs;
    EXPECT_GE(ms, number(r[1]));
    EXPECT_LE(ms, number(r[2]));
  }
}

// A stop releases its closure with a burst, energy above 1 kHz coming back
// at once after it has been all but gone; an approximant (soft d) never
// closes, so it has neither.
TEST(VoiceAcoustics, BurstPresentOrAbsent) {
  auto cases = rows("acoustics", "burst");
  if (cases.empty()) GTEST_SKIP() << "no burst rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &r : cases) {
    ASSERT_TRUE(r.size() == 2u && (r[1] == "present" || r[1] == "absent")) << "burst | symbol | present|absent";
    SCOPED_TRACE(r[0]);
    auto s = v.speak_phonetic(between(r[0]));
    auto [closure, release] = closure_and_release(s);
    if (r[1] == "absent") {
      EXPECT_EQ(release, 0u) << "a closure from " << closure / kMs << " ms, released at " << release / kMs << " ms";
      continue;
    }
    EXPECT_GT(release, 0u) << "no closure and release";
  }
}
