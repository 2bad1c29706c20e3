// The synthesizer's signal path: frame updates, the sample generators'
// fixed-point edge cases, a single resonator's ring and decay, and the
// spectrum of a synthesized vowel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "synt.h"
#include "syntstate.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A type-0 state at a sample rate, with frames handed to it directly.
class Voice {
 public:
  explicit Voice(int32_t rate, int16_t type = SYNT_TYPE_FORMANT) {
    EXPECT_EQ(synt_create(&s, type), SYNT_OK);
    EXPECT_EQ(synt_ctrl(s, SYNT_SAMPLE_RATE, rate), SYNT_OK);
    for (int32_t e = 0; e < SYNT_USED_PARAMS; ++e) frame.word[e + 1] = synt_table_a[e].value;
  }
  ~Voice() { synt_ctrl(s, SYNT_DESTROY, 0); }
  Voice(const Voice &) = delete;
  Voice &operator=(const Voice &) = delete;

  // Frame word of a parameter entry at its default position.
  int16_t &word(int32_t entry) { return frame.word[entry + 1]; }
  void silence() {
    for (int32_t e : {SYNT_AK, SYNT_AC, SYNT_AH, SYNT_AN, SYNT_A0}) word(e) = 0;
  }
  void update() { EXPECT_EQ(s->update(s, &frame), 0); }
  std::vector<int16_t> run(int32_t n) {
    std::vector<int16_t> out(static_cast<size_t>(n));
    EXPECT_EQ(s->generator(s, out.data(), n), n);
    return out;
  }
  synt_coef0 &coef() { return *synt_coef0_of(s); }
  synt_gen0 &gen() { return *synt_gen0_of(s); }

  synt_state *s = nullptr;
  synt_frame frame{};
};

bool same(const synt_resonator &a, const synt_resonator &b) { return a.m == b.m && a.h == b.h && a.a == b.a; }

TEST(SyntUpdate, PitchPeriods) {
  struct Case {
    int32_t rate;
    int16_t type;
    int16_t f0, a0, an;
    int32_t period;
  };
  const Case cases[] = {
      {22050, SYNT_TYPE_FORMANT, 50, 20, 0, 220},  // 100 Hz
      {22050, SYNT_TYPE_FORMANT, 50, 0, 0, 1102},  // unvoiced: 10 whatever F0
      {22050, SYNT_TYPE_FORMANT, 200, 0, 0, 1102},  {22050, SYNT_TYPE_FORMANT, 50, 0, 5, 220},  // nasal alone is voiced
      {22050, SYNT_TYPE_FORMANT, 3, 20, 0, 1102},                                               // below 10 counts as 10
      {22050, SYNT_TYPE_FORMANT, -40, 20, 0, 1102}, {16000, SYNT_TYPE_FORMANT, 50, 20, 0, 160},
      {16000, SYNT_TYPE_FORMANT, 32767, 20, 0, 0},  // a pulse every sample
      {22050, SYNT_TYPE_REDUCED, 50, 20, 0, 110},   // halved to 11025
      {11025, SYNT_TYPE_REDUCED, 10, 0, 0, 551},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " type " << c.type << " F0 " << c.f0);
    Voice v(c.rate, c.type);
    v.word(SYNT_F0) = c.f0;
    v.word(SYNT_A0) = c.a0;
    v.word(SYNT_AN) = c.an;
    v.update();
    const int32_t period = c.type == SYNT_TYPE_FORMANT ? v.coef().period : synt_coef1_of(v.s)->period;
    EXPECT_EQ(period, c.period);
  }
}

TEST(SyntUpdate, GainsFromTheGainTable) {
  Voice v(16000);
  v.word(SYNT_A0) = 31;
  v.word(SYNT_AH) = 30;
  v.word(SYNT_AN) = 31;
  v.word(SYNT_AK) = 20;
  v.word(SYNT_AC) = 1;
  v.update();
  EXPECT_EQ(v.coef().voicing, 32767);
  EXPECT_EQ(v.coef().aspiration, 29203 / 4);
  EXPECT_EQ(v.coef().nasal, 32767 / 2);
  EXPECT_EQ(v.coef().fric_mix, 9234);
  EXPECT_EQ(v.coef().frication, 1036 / 4);
}

// Frame values outside the tables' ranges are clamped to the nearest entry.
TEST(SyntUpdate, OutOfRangeValuesAreClamped) {
  for (int16_t type : {SYNT_TYPE_FORMANT, SYNT_TYPE_REDUCED}) {
    SCOPED_TRACE(type);
    Voice wild(16000, type), edge(16000, type);
    const int16_t freq_entries[] = {SYNT_F1, SYNT_F2, SYNT_F3, SYNT_F4, SYNT_FH, SYNT_K1, SYNT_K2, SYNT_FN};
    const int16_t band_entries[] = {SYNT_B1, SYNT_B2, SYNT_B3, SYNT_B4, SYNT_C1, SYNT_C2, SYNT_BN};
    const int16_t gain_entries[] = {SYNT_AK, SYNT_AC, SYNT_AH, SYNT_AN, SYNT_A0};
    for (int32_t i = 0; i < 8; ++i) {
      wild.word(freq_entries[i]) = static_cast<int16_t>(i % 2 ? 32767 : 128 + i);
      edge.word(freq_entries[i]) = SYNT_FREQS - 1;
    }
    for (int32_t i = 0; i < 7; ++i) {
      wild.word(band_entries[i]) = static_cast<int16_t>(i % 2 ? -32768 : -1);
      edge.word(band_entries[i]) = 0;
    }
    for (int32_t i = 0; i < 5; ++i) {
      wild.word(gain_entries[i]) = static_cast<int16_t>(i % 2 ? 32 : 1000);
      edge.word(gain_entries[i]) = SYNT_GAINS - 1;
    }
    wild.update();
    edge.update();
    if (type == SYNT_TYPE_FORMANT) {
      const synt_coef0 &a = wild.coef(), &b = edge.coef();
      for (int32_t r = 0; r < 7; ++r) EXPECT_TRUE(same(a.cascade[r], b.cascade[r])) << r;
      EXPECT_TRUE(same(a.nasal_res, b.nasal_res));
      EXPECT_TRUE(same(a.fric1, b.fric1));
      EXPECT_TRUE(same(a.fric2, b.fric2));
      EXPECT_EQ(a.voicing, b.voicing);
      EXPECT_EQ(a.frication, b.frication);
      EXPECT_EQ(a.fric_mix, b.fric_mix);
    } else {
      const synt_coef1 &a = *synt_coef1_of(wild.s), &b = *synt_coef1_of(edge.s);
      EXPECT_TRUE(same(a.res_f1, b.res_f1));
      EXPECT_TRUE(same(a.res_f3, b.res_f3));
      EXPECT_TRUE(same(a.fric1, b.fric1));
      EXPECT_EQ(a.voicing, b.voicing);
    }
  }
  // The reduced model's FH - 4 is clamped after the shift.
  Voice low(16000, SYNT_TYPE_REDUCED), zero(16000, SYNT_TYPE_REDUCED);
  low.word(SYNT_FH) = 2;
  zero.word(SYNT_FH) = 4;
  low.update();
  zero.update();
  EXPECT_TRUE(same(synt_coef1_of(low.s)->res_fh, synt_coef1_of(zero.s)->res_fh));
}

TEST(SyntUpdate, TableBDefaultsInHertzStayInsideTheTables) {
  Voice v(16000);
  ASSERT_EQ(synt_ctrl(v.s, SYNT_PARAM_TABLE, 1), SYNT_OK);
  const int16_t none[] = {-2, 0};
  ASSERT_EQ(synt_ctrl(v.s, SYNT_PARAM_NAMES, reinterpret_cast<intptr_t>(none)), SYNT_OK);
  v.update();  // every value is a default in hertz
  EXPECT_TRUE(same(v.coef().cascade[0], synt_resonator_coefs(v.s->tables, 127, 31, 14)));
  EXPECT_EQ(v.coef().voicing, 9234);  // A0 20 is a valid gain index either way
}

// Coefficients from the tables at 16000 (frequency index 44: resonance
// 31324, radius -32007; index 91: 17305, -31057; bandwidth index 0: both
// factors 32767; index 10: 30771 and 28897), worked out by hand.
TEST(SyntUpdate, ResonatorCoefficientsFromTheTables) {
  Voice v(16000);
  struct Case {
    int32_t f, b, q;
    synt_resonator want;  // m, h, a
  } cases[] = {
      {44, 0, 14, {-1048773369, 1026393508, 69728176}},
      {44, 0, 11, {-131096672, 128299188, 8716023}},  // the shifts round toward minus infinity
      {91, 10, 13, {-448727065, 266246077, 453105822}},
  };
  for (const Case &c : cases) {
    const synt_resonator r = synt_resonator_coefs(v.s->tables, c.f, c.b, c.q);
    EXPECT_TRUE(same(r, c.want)) << c.f << " " << c.b << " " << c.q << ": " << r.m << " " << r.h << " " << r.a;
  }
}

// Every resonator takes the frequency, bandwidth and precision of its place;
// the frame carries a different value in every word so that a resonator fed
// from the wrong one shows.
TEST(SyntUpdate, EachResonatorTakesItsOwnParameters) {
  struct Wiring {
    int32_t f, b, q;  // f and b: frame values, or fixed bandwidth indices where noted
  };
  for (int16_t type : {SYNT_TYPE_FORMANT, SYNT_TYPE_REDUCED}) {
    SCOPED_TRACE(type);
    Voice v(22050, type);
    const int16_t values[][2] = {{SYNT_F1, 40}, {SYNT_B1, 1},   {SYNT_F2, 60}, {SYNT_B2, 2},   {SYNT_F3, 85},
                                 {SYNT_B3, 3},  {SYNT_F4, 98},  {SYNT_B4, 4},  {SYNT_FH, 105}, {SYNT_K1, 88},
                                 {SYNT_C1, 5},  {SYNT_K2, 110}, {SYNT_C2, 6},  {SYNT_FN, 8},   {SYNT_BN, 7}};
    for (const auto &w : values) v.word(w[0]) = w[1];
    v.update();
    auto check = [&](const synt_resonator &r, Wiring w, const char *what) {
      EXPECT_TRUE(same(r, synt_resonator_coefs(v.s->tables, w.f, w.b, w.q))) << what;
    };
    if (type == SYNT_TYPE_FORMANT) {
      const synt_coef0 &c = v.coef();
      check(c.cascade[0], {40, 1, 14}, "F1");
      check(c.cascade[1], {105, 10, 11}, "FH, bandwidth 10");
      check(c.cascade[2], {105, 25, 12}, "FH, bandwidth 25");
      check(c.cascade[3], {60, 2, 14}, "F2");
      check(c.cascade[4], {105, 29, 12}, "FH, bandwidth 29");
      check(c.cascade[5], {98, 4, 13}, "F4");
      check(c.cascade[6], {85, 3, 13}, "F3");
      check(c.nasal_res, {8, 7, 14}, "FN");
      check(c.fric2, {110, 6, 12}, "K2");
      check(c.fric1, {88, 5, 12}, "K1");
    } else {
      const synt_coef1 &c = *synt_coef1_of(v.s);
      check(c.res_f1, {40, 1, 14}, "F1");
      check(c.res_fh, {101, 10, 12}, "FH - 4, bandwidth 10");
      check(c.res_f3, {85, 3, 12}, "F3");
      check(c.res_f2, {60, 2, 13}, "F2");
      check(c.nasal_res, {8, 7, 14}, "FN");
      check(c.fric1, {88, 5, 12}, "K1");
    }
  }
}

// The generator forms of a rate: the scalar one and, where the processor has
// the vector instructions, the vector one.
std::vector<synt_generator_fn> generator_forms(int32_t rate) {
  std::vector<synt_generator_fn> forms{rate == 16000 ? synt_generate0_16k : synt_generate0};
  if (synt_wide_available()) forms.push_back(rate == 16000 ? synt_generate0_16k_wide : synt_generate0_wide);
  return forms;
}

// The generator against its steps worked through one by one: at both rates,
// in every form, with every combination of the cascade, nasal and frication
// branches on (a branch whose gain is 0 adds nothing), bit for bit over
// several pitch periods, from histories that are not silent, in runs of
// every length from 1 sample up (the state carries across runs).
TEST(SyntGenerator, SamplesFollowTheSignalPathExactly) {
  for (int32_t rate : {16000, 22050})
    for (synt_generator_fn form : generator_forms(rate))
      for (int32_t branches = 1; branches < 8; ++branches) {
        SCOPED_TRACE(rate);
        SCOPED_TRACE(form == synt_generate0 || form == synt_generate0_16k ? "scalar" : "vector");
        SCOPED_TRACE(branches);
        const bool cascade_on = branches & 4, nasal_on = branches & 2, frication_on = branches & 1;
        Voice v(rate);
        v.s->generator = form;
        v.word(SYNT_A0) = cascade_on ? 24 : 0;
        v.word(SYNT_AH) = cascade_on ? 14 : 0;
        v.word(SYNT_AN) = nasal_on ? 18 : 0;
        v.word(SYNT_AC) = frication_on ? 22 : 0;
        v.word(SYNT_AK) = 12;
        v.word(SYNT_F0) = 90;
        v.update();
        const synt_coef0 c = v.coef();
        const int32_t fric_factor = rate == 16000 ? 2 : 4, tilt_factor = rate == 16000 ? 3 : 4;

        auto q = [](int64_t a, int64_t b) { return (a * b) >> 31; };
        auto wrap = [](int64_t x) { return static_cast<int32_t>(static_cast<uint32_t>(x)); };
        struct Hist {
          int32_t y2 = 0, y1 = 0;
        };
        auto resonate = [&](const synt_resonator &r, Hist &h, int32_t x, int32_t prec) {
          const int32_t y = wrap((q(r.a, x) + q(r.m, h.y2) + 2 * q(r.h, h.y1)) * (int64_t{1} << (15 - prec)));
          h.y2 = h.y1;
          h.y1 = y;
          return y;
        };
        const int32_t prec[7] = {14, 11, 12, 14, 12, 13, 13};
        Hist cascade[7], nasal, fric2, fric1;
        // Each history starts from its own values (a branch that is off starts
        // silent: the generator clears it).
        for (int32_t k = 0; k < 7 && cascade_on; ++k) {
          cascade[k] = {1000 * (k + 1), -700 * (k + 2)};
          v.gen().cascade[k] = {cascade[k].y2, cascade[k].y1};
        }
        if (nasal_on) {
          nasal = {-1500, 2500};
          v.gen().nasal = {nasal.y2, nasal.y1};
        }
        if (frication_on) {
          fric2 = {300, -900};
          fric1 = {-40, 80};
          v.gen().fric2 = {fric2.y2, fric2.y1};
          v.gen().fric1 = {fric1.y2, fric1.y1};
        }
        int32_t counter = 512, reg = 0xFFF8, tilt = 0;
        std::vector<int16_t> want;
        for (int32_t i = 0; i < 1000; ++i) {
          int32_t pulse = 0;
          if (++counter >= c.period) {
            pulse = 32767;
            counter = 0;
          }
          reg = (reg * 2) % 65536;
          if (reg >= 0x8000) reg ^= 0x1D87;
          const int32_t noise = static_cast<int16_t>(reg) >> 2;
          int32_t x = wrap((int64_t{pulse} * c.voicing + int64_t{noise} * c.aspiration) * 2) >> 4;
          for (int32_t k = 0; k < 7; ++k) x = resonate(c.cascade[k], cascade[k], x, prec[k]);
          int32_t sum = x;
          sum = wrap(int64_t{sum} + resonate(c.nasal_res, nasal, wrap(int64_t{pulse} * c.nasal * 2) >> 4, 14));
          const int32_t ya = resonate(c.fric2, fric2, wrap(int64_t{noise} * c.frication * fric_factor) >> 4, 12);
          sum = wrap(int64_t{sum} + ya);
          const int32_t yb = resonate(c.fric1, fric1, ya, 12);
          sum = wrap(int64_t{sum} + int64_t{yb >> 16} * c.fric_mix * 2 - yb);
          tilt = wrap(tilt + q(wrap(int64_t{sum} * tilt_factor) - int64_t{tilt}, c.tilt));
          const int64_t w = std::clamp<int64_t>(2 * int64_t{tilt}, -134217728, 134217727);
          want.push_back(static_cast<int16_t>(w >> 12));
        }
        std::vector<int16_t> got;
        for (int32_t n : {1, 2, 3, 4, 5, 6, 7, 8, 13, 299, 652}) {  // in pieces: the state carries across calls
          const std::vector<int16_t> part = v.run(n);
          got.insert(got.end(), part.begin(), part.end());
        }
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(got, want);
        for (int32_t k = 0; k < 7; ++k)
          EXPECT_TRUE(v.gen().cascade[k].y1 == cascade[k].y1 && v.gen().cascade[k].y2 == cascade[k].y2) << k;
        EXPECT_TRUE(v.gen().nasal.y1 == nasal.y1 && v.gen().nasal.y2 == nasal.y2);
        EXPECT_TRUE(v.gen().fric1.y1 == fric1.y1 && v.gen().fric2.y2 == fric2.y2);
        EXPECT_EQ(v.gen().tilt, tilt);
        const auto [low, high] = std::minmax_element(want.begin(), want.end());
        EXPECT_TRUE(*low < -100 && *high > 100 && *high < 32767)
            << *low << " " << *high << ": a sounding, unclipped signal";
      }
}

TEST(SyntGenerator, NoiseRegisterSequence) {
  Voice v(22050);
  v.silence();
  v.update();
  const int32_t expected[] = {0xE277, 0xD969, 0xAF55};
  for (int32_t value : expected) {
    v.run(1);
    EXPECT_EQ(v.gen().noise, value);
  }
}

TEST(SyntGenerator, SilentFrameClearsHistoriesAndDecaysTheTilt) {
  Voice v(22050);
  v.silence();
  v.update();
  for (synt_history &h : v.gen().cascade) h = {123, -456};
  v.gen().nasal = v.gen().fric1 = v.gen().fric2 = {7, 8};
  v.gen().tilt = 1 << 24;
  std::vector<int16_t> out = v.run(2000);
  for (const synt_history &h : v.gen().cascade) EXPECT_TRUE(h.y1 == 0 && h.y2 == 0);
  EXPECT_EQ(v.gen().nasal.y1 | v.gen().fric1.y1 | v.gen().fric2.y2, 0);
  EXPECT_EQ(out[0], 7738);  // one step of the 200 Hz low-pass toward 0: 2 x 15847811 >> 12
  for (size_t i = 1; i < out.size(); ++i) ASSERT_LE(out[i], out[i - 1]) << i;
  EXPECT_EQ(out.back(), 0);
  EXPECT_EQ(v.s->mark, 2);
}

// In silence the tilt settles where a step no longer moves it (a small
// negative value stays: the step rounds toward minus infinity), the samples
// stay at its value, and the pulse counter and the noise register run on
// as in sound, over runs of any length.
TEST(SyntGenerator, SilenceKeepsTheSettledTiltAndRunsTheSources) {
  for (int32_t start : {1 << 24, -5, 0, -(1 << 20)}) {
    SCOPED_TRACE(start);
    Voice v(16000);
    v.silence();
    v.update();
    v.gen().tilt = start;
    const synt_coef0 c = v.coef();
    int32_t tilt = start, counter = 512, reg = 0xFFF8;
    std::vector<int16_t> want;
    for (int32_t i = 0; i < 1500; ++i) {
      if (++counter >= c.period) counter = 0;
      reg = (reg * 2) % 65536;
      if (reg >= 0x8000) reg ^= 0x1D87;
      tilt = static_cast<int32_t>(tilt + ((-int64_t{tilt} * c.tilt) >> 31));
      want.push_back(static_cast<int16_t>(std::clamp<int64_t>(2 * int64_t{tilt}, -134217728, 134217727) >> 12));
    }
    std::vector<int16_t> got;
    for (int32_t n : {1, 3, 496, 1000}) {
      const std::vector<int16_t> part = v.run(n);
      got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(v.gen().tilt, tilt);
    EXPECT_EQ(v.gen().pitch_counter, counter);
    EXPECT_EQ(v.gen().noise, reg);
  }
}

TEST(SyntGenerator, PulsesComeOncePerPeriod) {
  Voice v(22050);
  v.word(SYNT_F0) = 50;
  v.update();
  std::vector<int32_t> pulses;
  for (int32_t i = 0; i < 700; ++i) {
    v.run(1);
    if (v.gen().pitch_counter == 0) pulses.push_back(i);
  }
  // The counter starts at 512, so the first pulse comes at the first sample.
  EXPECT_EQ(pulses, (std::vector<int32_t>{0, 220, 440, 660}));
}

TEST(SyntGenerator, LimiterAtTwoToThe26) {
  Voice v(22050);
  v.silence();
  v.update();
  v.coef().tilt = 0;  // hold the tilt state
  const int32_t cases[][2] = {
      {1 << 26, 32767},
      {(1 << 26) + 1, 32767},
      {INT32_MAX, 32767},
      {(1 << 26) - 2048, 32767},
      {(1 << 26) - 4096, 32766},
      {0, 0},
      {2047, 0},
      {2048, 1},
      {-1, -1},
      {-(1 << 26), -32768},
      {-(1 << 26) - 1, -32768},
      {INT32_MIN, -32768},
      {-(1 << 26) + 2048, -32767},
  };
  for (const auto &c : cases) {
    v.gen().tilt = c[0];
    EXPECT_EQ(v.run(1)[0], c[1]) << c[0];
  }
}

// At 16000 the tilt takes 3 x the sum instead of 4 x, and the frication
// branch half the input: the same state gives 3/4 of the voiced output and
// 3/8 of the fricated output of the general generator.
TEST(SyntGenerator, The16000VariantScalesTiltAndFrication) {
  struct Case {
    const char *name;
    int16_t a0, ac;
    double ratio;
  };
  for (const Case &c : {Case{"voiced", 20, 0, 0.75}, Case{"fricated", 0, 25, 0.375}}) {
    SCOPED_TRACE(c.name);
    Voice v(22050);
    v.silence();
    v.word(SYNT_A0) = c.a0;
    v.word(SYNT_AC) = c.ac;
    v.update();
    const synt_gen0 start = v.gen();
    std::vector<int16_t> general(3000), variant(3000);
    synt_generate0(v.s, general.data(), 3000);
    v.gen() = start;
    synt_generate0_16k(v.s, variant.data(), 3000);
    double e_general = 0, e_variant = 0;
    for (size_t i = 0; i < general.size(); ++i) {
      e_general += static_cast<double>(general[i]) * general[i];
      e_variant += static_cast<double>(variant[i]) * variant[i];
    }
    ASSERT_GT(e_general, 1e6);
    EXPECT_NEAR(std::sqrt(e_variant / e_general), c.ratio, 0.01);
  }
}

// Magnitude of the discrete-time Fourier transform of x at f hertz.
double magnitude(const std::vector<double> &x, double f, int32_t rate) {
  double re = 0, im = 0;
  for (size_t n = 0; n < x.size(); ++n) {
    const double w = 2 * kPi * f * static_cast<double>(n) / rate;
    re += x[n] * std::cos(w);
    im -= x[n] * std::sin(w);
  }
  return std::hypot(re, im);
}

// A single resonator fed a pulse rings at its frequency (the spectrum's
// peak is within one scale step) and decays at the rate its natural plus
// added bandwidth gives: the envelope falls by exp(-pi B / fs) per sample.
TEST(SyntResonator, RingsAtItsFrequencyAndDecaysByItsBandwidth) {
  struct Case {
    int32_t rate, freq, band, q;
  };
  const Case cases[] = {
      {16000, 61, 4, 14}, {16000, 91, 10, 13}, {16000, 44, 0, 14}, {22050, 107, 16, 12}, {22050, 27, 2, 11}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " f " << c.freq << " b " << c.band << " q " << c.q);
    Voice v(c.rate);
    const synt_resonator r = synt_resonator_coefs(v.s->tables, c.freq, c.band, c.q);
    synt_history h{0, 0};
    std::vector<double> y(2048);
    for (size_t n = 0; n < y.size(); ++n) {
      const int32_t x = n == 0 ? (1 << 26) : 0;
      switch (c.q) {
        case 14:
          y[n] = synt_resonate<14>(r, h, x);
          break;
        case 13:
          y[n] = synt_resonate<13>(r, h, x);
          break;
        case 12:
          y[n] = synt_resonate<12>(r, h, x);
          break;
        default:
          y[n] = synt_resonate<11>(r, h, x);
          break;
      }
    }
    int32_t peak = 0;
    double best = -1;
    for (int32_t k = 0; k < SYNT_FREQS; ++k) {
      if (synt_freq_scale[k] >= c.rate / 2.0) break;
      const double m = magnitude(y, synt_freq_scale[k], c.rate);
      if (m > best) {
        best = m;
        peak = k;
      }
    }
    EXPECT_LE(std::abs(peak - c.freq), 1) << "peak at index " << peak;

    // Decay: least-squares slope of log |y| over the local maxima of |y|
    // while the ring is well above the fixed-point floor.
    const double f = synt_freq_scale[c.freq];
    const double bandwidth = std::sqrt((f * 0.05) * (f * 0.05) + 2500) + synt_bandwidth_steps[c.band];
    const double expected = -kPi * bandwidth / c.rate;
    double sn = 0, sl = 0, snn = 0, snl = 0;
    int32_t count = 0;
    for (size_t n = 2; n + 1 < y.size(); ++n) {
      const double a = std::fabs(y[n]);
      if (a < 1e4) continue;
      if (a >= std::fabs(y[n - 1]) && a >= std::fabs(y[n + 1])) {
        sn += static_cast<double>(n);
        sl += std::log(a);
        snn += static_cast<double>(n) * static_cast<double>(n);
        snl += static_cast<double>(n) * std::log(a);
        ++count;
      }
    }
    ASSERT_GE(count, 8);
    const double slope = (count * snl - sn * sl) / (count * snn - sn * sn);
    EXPECT_NEAR(slope / expected, 1.0, 0.02) << "slope " << slope << " expected " << expected;
  }
}

// A steady vowel through the whole generate loop: its spectrum's strongest
// harmonic near each of F1, F2 and F3 lies within one harmonic of it.
TEST(SyntVowel, SpectrumPeaksNearTheFormants) {
  for (int32_t rate : {16000, 22050}) {
    SCOPED_TRACE(rate);
    Voice v(rate);
    v.word(SYNT_F1) = 48;  // 733.6 Hz
    v.word(SYNT_F2) = 61;  // 1099.2 Hz
    v.word(SYNT_F3) = 89;  // 2397.3 Hz
    v.word(SYNT_B1) = v.word(SYNT_B2) = v.word(SYNT_B3) = 0;
    v.word(SYNT_A0) = 20;
    v.word(SYNT_F0) = 60;  // 120 Hz
    ASSERT_EQ(synt_ctrl(v.s, SYNT_FRAME_CB, reinterpret_cast<intptr_t>(+[](void *user) -> const synt_frame * {
                          return &static_cast<Voice *>(user)->frame;
                        })),
              SYNT_OK);
    ASSERT_EQ(synt_ctrl(v.s, SYNT_USER_DATA, reinterpret_cast<intptr_t>(&v)), SYNT_OK);

    std::vector<int16_t> out(8192);
    for (size_t at = 0; at < out.size(); at += 1024) ASSERT_EQ(synt_generate(v.s, out.data() + at, 1024), 1024);

    // Analyse 4096 samples after the onset, Hann-windowed.
    std::vector<double> x(4096);
    double energy = 0;
    for (size_t n = 0; n < x.size(); ++n) {
      const double s = out[n + 2048];
      energy += s * s;
      x[n] = s * (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(n) / static_cast<double>(x.size())));
    }
    EXPECT_GT(std::sqrt(energy / static_cast<double>(x.size())), 300.0) << "non-silent";

    const double f0 = static_cast<double>(rate) / v.coef().period;
    struct Band {
      double formant, low, high;
    };
    for (const Band &b : {Band{733.6, 450, 950}, Band{1099.2, 950, 1600}, Band{2397.3, 1900, 2900}}) {
      double best = -1, at = 0;
      for (int32_t k = 1; k * f0 < b.high; ++k) {
        if (k * f0 < b.low) continue;
        const double m = magnitude(x, k * f0, rate);
        if (m > best) {
          best = m;
          at = k * f0;
        }
      }
      EXPECT_LE(std::fabs(at - b.formant), f0) << "formant " << b.formant << " peak " << at;
    }
  }
}

}  // namespace
