#include "outfilter.h"

#include <cmath>

void COutputFilter::SetRate(int32_t sample_rate) {
  const double fs = sample_rate > 0 ? sample_rate : 16000;
  m_pole = std::exp(-2.0 * 3.14159265358979 * kCornerHz / fs);
  m_gain = (1.0 + m_pole) / 2.0;
  Reset();
}

void COutputFilter::Run(const int16_t *in, int16_t *out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const double x = in[i];
    const double y = m_gain * (x - m_x1) + m_pole * m_y1;
    m_x1 = x;
    m_y1 = y;
    // Limited, then rounded half away from zero as std::round does (the
    // same samples), without its library call: within the limits the
    // truncated value and the remaining fraction are exact.
    const double c = y >= kLimit ? kLimit : y <= -kLimit ? -kLimit : y;
    const auto t = static_cast<int32_t>(c);
    const double f = c - t;
    out[i] = static_cast<int16_t>(t + (f >= 0.5 ? 1 : 0) - (f <= -0.5 ? 1 : 0));
  }
}
