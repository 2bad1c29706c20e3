// The rate-halving filter: gain at 0 Hz, the stop band, limiting, and one
// continuous signal across the blocks of an utterance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "decimate.h"

namespace {

// Checks the decimation filter on generated signals. Tone builds a sine at kRate, Filtered runs
// the filter alone at full length, and PeakAfter measures what is left; the later tests call
// HalveSampleRate, which filters and halves in place and returns the number of samples kept. A
// CDecimationFilter passed in carries its history from call to call, while the form without one
// starts from silence.
constexpr double kRate = 16000.0;

std::vector<int16_t> Tone(double hertz, double amplitude, size_t n) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) {
    s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * hertz * static_cast<double>(i) / kRate)));
  }
  return s;
}

// Each sample is widened before abs, so -32768 counts as 32768 instead of overflowing 16 bits. The
// result is 0 when `from` is at or past the end.
int32_t PeakAfter(const std::vector<int16_t> &s, size_t from) {
  int32_t peak = 0;
  for (size_t i = from; i < s.size(); ++i) peak = std::max(peak, std::abs(static_cast<int32_t>(s[i])));
  return peak;
}

std::vector<int16_t> Filtered(const std::vector<int16_t> &in) {
  std::vector<int16_t> out(in.size());
  DecimationFilter(in.data(), out.data(), static_cast<int32_t>(in.size()));
  return out;
}

TEST(CoreDecimation, ConstantSettlesAfterOvershoot) {
  const std::vector<int16_t> out = Filtered(std::vector<int16_t>(1000, 10000));
  EXPECT_GT(*std::max_element(out.begin(), out.end()), 10000);
  EXPECT_NEAR(out.back(), 10000, 1);
  EXPECT_EQ(out[0], 2);  // 10000 / 3342.955... truncated, the first tap alone
}

TEST(CoreDecimation, PassesSpeechBandAndStopsAboveHalfTheOutputRate) {
  struct Case {
    double hertz;
    int32_t lowest;
    int32_t highest;
  };
  // 1000 Hz passes; 4500 Hz and above would alias at 8000 samples per second.
  const Case cases[] = {{1000, 9500, 10500}, {4500, 0, 100}, {0.45 * kRate, 0, 9}};
  for (const Case &c : cases) {
    // The first 100 outputs are skipped because the tone starts abruptly from silence, and that
    // onset would hide the steady level in the stop band.
    const int32_t peak = PeakAfter(Filtered(Tone(c.hertz, 10000, 2000)), 100);
    EXPECT_GE(peak, c.lowest) << c.hertz;
    EXPECT_LE(peak, c.highest) << c.hertz;
  }
}

TEST(CoreDecimation, OutputIsLimited) {
  std::vector<int16_t> in(400);
  for (size_t i = 0; i < in.size(); ++i) in[i] = (i / 100) % 2 ? -32768 : 32767;  // full-scale steps
  const std::vector<int16_t> out = Filtered(in);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32000);
  EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32000);
}

TEST(CoreDecimation, BlocksOfOneStreamJoinWithoutAStep) {
  const std::vector<int16_t> tone = Tone(440, 12000, 1200);
  std::vector<int16_t> whole = tone;
  CDecimationFilter once;
  const int32_t n = HalveSampleRate(once, static_cast<int32_t>(whole.size()), whole.data());
  ASSERT_EQ(n, 600);

  // The same signal in blocks of 100, 500 and 600 samples.
  std::vector<int16_t> joined;
  CDecimationFilter filter;
  size_t at = 0;
  for (size_t size : {100u, 500u, 600u}) {
    std::vector<int16_t> block(tone.begin() + static_cast<std::ptrdiff_t>(at),
                               tone.begin() + static_cast<std::ptrdiff_t>(at + size));
    const int32_t kept = HalveSampleRate(filter, static_cast<int32_t>(block.size()), block.data());
    // Only the first `kept` values are output; the rest of the block is left over from working in
    // place. The blocks add 50, 250 and 300 samples, 600 in all. Their even sizes keep the choice
    // of every other sample in step with the whole run.
    joined.insert(joined.end(), block.begin(), block.begin() + kept);
    at += size;
  }
  EXPECT_EQ(joined, std::vector<int16_t>(whole.begin(), whole.begin() + n));

  // A filter started afresh at each block breaks the signal where they join.
  std::vector<int16_t> second(tone.begin() + 100, tone.begin() + 600);
  HalveSampleRate(static_cast<int32_t>(second.size()), second.data());
  // second[0] and whole[50] both stand for tone[100], since halving keeps even indices; only the
  // history before them differs.
  EXPECT_GT(std::abs(second[0] - whole[50]), 1000);

  // Reset goes back to silence.
  filter.Reset();
  std::vector<int16_t> again = tone;
  HalveSampleRate(filter, static_cast<int32_t>(again.size()), again.data());
  again.resize(static_cast<size_t>(n));
  EXPECT_EQ(again, std::vector<int16_t>(whole.begin(), whole.begin() + n));
}

TEST(CoreDecimation, HalvingKeepsEveryOtherFilteredSample) {
  std::vector<int16_t> in = {1000, 3000, 5000, 7000, 9000, 11000, 13000};
  // Filtered must run first, because the halving below overwrites `in`.
  const std::vector<int16_t> filtered = Filtered(in);
  // Seven samples give 7 / 2 = 3, from indices 0, 2 and 4; the odd one at the end yields nothing.
  EXPECT_EQ(HalveSampleRate(7, in.data()), 3);
  EXPECT_EQ(in[0], filtered[0]);
  EXPECT_EQ(in[1], filtered[2]);
  EXPECT_EQ(in[2], filtered[4]);
  EXPECT_EQ(HalveSampleRate(0, in.data()), 0);
  EXPECT_EQ(HalveSampleRate(5, nullptr), 0);
}

}  // namespace
