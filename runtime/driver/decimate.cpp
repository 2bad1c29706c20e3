/*
 * Runs a recursive low-pass over 16-bit samples and drops every second result to halve the rate.
 * The caller's filter object carries both histories from block to block, while the overloads
 * without one build a fresh filter per call. Null pointers are turned away in these wrappers, not
 * in Run.
 */
#include "decimate.h"

#include <algorithm>
#include <iterator>

namespace {

// The reciprocal of the unscaled filter's gain at 0 Hz (3342.955063), so that
// a constant input comes out unchanged once the filter has settled.
constexpr double kInputScale = 0.000299136536733;

// Feedback coefficients of y[n-1] .. y[n-10].
constexpr double kFeedback[CDecimationFilter::kTaps] = {
    0.0,           2.4908513158, -3.9667670135, 4.0838144887, -3.0871002799, 1.6989861021,
    -0.6925140485, 0.2022430888, -0.0405221084, 0.0049771031, -0.0002844617,
};

constexpr double kLimit = 32000.0;

}  // namespace

void CDecimationFilter::Reset() {
  std::fill(std::begin(m_in), std::end(m_in), 0.0);
  std::fill(std::begin(m_out), std::end(m_out), 0.0);
}

void CDecimationFilter::Run(const int16_t *in, int16_t *out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const double x = static_cast<double>(in[i]) * kInputScale;
    std::copy_backward(m_in, m_in + kTaps - 1, m_in + kTaps);
    m_in[0] = x;
    // Slot 0 still holds the previous output after the shift, which is why the feedback loop
    // starts at 1.
    std::copy_backward(m_out, m_out + kTaps - 1, m_out + kTaps);

    const double *v = m_in;
    double y = (v[0] + v[10]) + 10.0 * (v[1] + v[9]) + 45.0 * (v[2] + v[8]) + 120.0 * (v[3] + v[7]) +
               210.0 * (v[4] + v[6]) + 252.0 * v[5];
    for (int32_t k = 1; k < kTaps; ++k) y += kFeedback[k] * m_out[k];
    // The history takes the value before limiting, so a clipped sample does not disturb the
    // feedback.
    m_out[0] = y;

    if (y >= kLimit) {
      out[i] = static_cast<int16_t>(kLimit);
    } else if (y <= -kLimit) {
      out[i] = static_cast<int16_t>(-kLimit);
    } else {
      out[i] = static_cast<int16_t>(y);  // truncation toward zero
    }
  }
}

int32_t HalveSampleRate(CDecimationFilter &filter, int32_t count, int16_t *samples) {
  if (count <= 0 || !samples) return 0;
  filter.Run(samples, samples, count);
  const int32_t n = count / 2;
  // Working in place is possible because the read index 2i never falls behind the write index i.
  // With count 5, n is 2 and samples 0 and 2 remain.
  for (int32_t i = 0; i < n; ++i) samples[i] = samples[2 * i];
  return n;
}

void DecimationFilter(const int16_t *in, int16_t *out, int32_t count) {
  if (count <= 0 || !in || !out) return;
  CDecimationFilter filter;
  filter.Run(in, out, count);
}

int32_t HalveSampleRate(int32_t count, int16_t *samples) {
  CDecimationFilter filter;
  return HalveSampleRate(filter, count, samples);
}
