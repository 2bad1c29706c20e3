// The last stage before samples leave the core for an audio device or a file:
// a one-pole high-pass that takes away the constant part of the voicing
// source (the pulse train's mean, which the cascade passes at gain 1), then
// rounding and limiting to -32000..32000 so that the waveform never clips.
//
// One filter object per output stream, like the rate-halving filter:
// consecutive blocks of one utterance are filtered as one signal. Reset it
// when a new utterance starts; arithmetic is in double precision.
#pragma once

#include <cstdint>

class COutputFilter {
 public:
  static constexpr double kCornerHz = 30.0;  // far below any voice's F0
  static constexpr double kLimit = 32000.0;

  explicit COutputFilter(int32_t sample_rate = 16000) { SetRate(sample_rate); }

  // The rate of the samples the filter sees; clears the history.
  void SetRate(int32_t sample_rate);

  // Back to silence.
  void Reset() { m_x1 = m_y1 = 0.0; }

  // Filters `count` samples from `in` into `out` (which may be `in`).
  void Run(const int16_t *in, int16_t *out, int32_t count);

 private:
  double m_pole = 0.0;  // feedback coefficient, exp(-2 pi fc / fs)
  double m_gain = 1.0;  // (1 + pole) / 2: gain 1 at half the sampling rate
  double m_x1 = 0.0;
  double m_y1 = 0.0;
};
