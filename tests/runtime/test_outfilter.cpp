// The output filter: the constant part of a pulse train goes, speech-band
// sound stays, nothing clips, and blocks join without a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "outfilter.h"

namespace {

double mean(const std::vector<int16_t> &s, size_t from) {
  double sum = 0;
  for (size_t i = from; i < s.size(); ++i) sum += s[i];
  return sum / static_cast<double>(s.size() - from);
}

}  // namespace

TEST(OutputFilter, TakesAwayTheOffsetAndKeepsTheVoiceBand) {
  for (int32_t rate : {8000, 11025, 16000, 22050}) {
    SCOPED_TRACE(rate);
    // A voicing-like signal: a decaying resonance struck 100 times a second,
    // all of it above zero, so it carries a large offset.
    std::vector<int16_t> in(static_cast<size_t>(rate));
    const int32_t period = rate / 100;
    for (size_t i = 0; i < in.size(); ++i) {
      const double t = static_cast<double>(i % period) / rate;
      in[i] = static_cast<int16_t>(6000 + 5000 * std::exp(-t * 300) * std::cos(2 * 3.14159265 * 500 * t));
    }
    ASSERT_GT(mean(in, 0), 5000);
    COutputFilter filter(rate);
    std::vector<int16_t> out(in.size());
    filter.Run(in.data(), out.data(), static_cast<int32_t>(in.size()));
    EXPECT_LT(std::abs(mean(out, in.size() / 2)), 20.0);  // well below 0.5 % of full scale

    // A 200 Hz tone keeps its amplitude within 2 %.
    std::vector<int16_t> tone(in.size());
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<int16_t>(10000 * std::sin(2 * 3.14159265 * 200 * i / rate));
    filter.Reset();
    filter.Run(tone.data(), out.data(), static_cast<int32_t>(tone.size()));
    int16_t peak = 0;
    for (size_t i = tone.size() / 2; i < tone.size(); ++i) peak = std::max<int16_t>(peak, out[i]);
    EXPECT_NEAR(peak, 10000, 200);
  }
}

TEST(OutputFilter, LimitsAndJoinsBlocks) {
  std::vector<int16_t> in(4000);
  for (size_t i = 0; i < in.size(); ++i) in[i] = (i / 50) % 2 ? 32767 : -32768;  // full-scale square
  COutputFilter whole(16000);
  std::vector<int16_t> once(in.size());
  whole.Run(in.data(), once.data(), static_cast<int32_t>(in.size()));
  for (int16_t v : once) {
    EXPECT_LE(v, 32000);
    EXPECT_GE(v, -32000);
  }
  // The same signal in uneven blocks gives the same samples.
  COutputFilter pieces(16000);
  std::vector<int16_t> blocks(in.size());
  size_t at = 0;
  for (int32_t n : {1, 7, 1000, 333, 2659}) {
    pieces.Run(in.data() + at, blocks.data() + at, n);
    at += static_cast<size_t>(n);
  }
  ASSERT_EQ(at, in.size());
  EXPECT_EQ(blocks, once);
}

// Every sample is the filter's output rounded to the nearest integer, halves
// away from zero, then limited: against the filter worked through in double
// precision with the library's rounding, over a loud random signal at both
// of the engine's rates.
TEST(OutputFilter, RoundsHalvesAwayFromZero) {
  for (int32_t rate : {16000, 22050}) {
    SCOPED_TRACE(rate);
    std::vector<int16_t> in(20000);
    uint32_t seed = 470;
    for (int16_t &v : in) {
      seed = seed * 1103515245u + 12345u;
      v = static_cast<int16_t>(seed >> 16);
    }
    COutputFilter filter(rate);
    std::vector<int16_t> out(in.size());
    filter.Run(in.data(), out.data(), static_cast<int32_t>(in.size()));
    const double pole = std::exp(-2.0 * 3.14159265358979 * COutputFilter::kCornerHz / rate);
    const double gain = (1.0 + pole) / 2.0;
    double x1 = 0, y1 = 0;
    int32_t limited = 0;
    for (size_t i = 0; i < in.size(); ++i) {
      const double y = gain * (in[i] - x1) + pole * y1;
      x1 = in[i];
      y1 = y;
      const double want = std::clamp(std::round(y), -COutputFilter::kLimit, COutputFilter::kLimit);
      limited += std::abs(want) == COutputFilter::kLimit;
      ASSERT_EQ(out[i], static_cast<int16_t>(want)) << i << " " << y;
    }
    EXPECT_GT(limited, 0);
  }
}
