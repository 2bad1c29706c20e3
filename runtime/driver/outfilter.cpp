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
    const double r = std::round(y);
    out[i] = static_cast<int16_t>(r >= kLimit ? kLimit : r <= -kLimit ? -kLimit : r);
  }
}
