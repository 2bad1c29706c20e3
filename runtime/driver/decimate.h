// Rate halving for an audio output that runs at half the synthesizer's rate:
// a 10th-order Butterworth low-pass (bilinear transform, corner at 0.1875 of
// the sampling rate, 3000 Hz at 16000 samples per second, gain 1 at 0 Hz)
// followed by keeping every second sample.
//
// The filter's histories belong to one filter object, so a driver keeps one
// per output stream: consecutive blocks of one utterance are filtered as one
// signal (no step where two blocks join), and streams of different engine
// objects never share state or need a lock. All arithmetic is in double
// precision; the output is limited to -32000..32000.
#pragma once

#include <cstdint>

class CDecimationFilter {
 public:
  static constexpr int32_t kTaps = 11;  // the current value and ten earlier ones

  CDecimationFilter() { Reset(); }

  // Back to silence: both histories cleared.
  void Reset();

  // Filters `count` samples from `in` into `out` (which may be `in`), going
  // on from the histories the previous call left.
  void Run(const int16_t *in, int16_t *out, int32_t count);

 private:
  double m_in[kTaps];   // scaled inputs, [0] the newest
  double m_out[kTaps];  // outputs before limiting, [0] the newest
};

// Filters the samples in place with `filter`, then keeps samples 0, 2, 4, ...
// at the front of the buffer; returns count / 2.
int32_t HalveSampleRate(CDecimationFilter &filter, int32_t count, int16_t *samples);

// The same operations starting from silence at every call, for a caller that
// keeps no filter of its own.
void DecimationFilter(const int16_t *in, int16_t *out, int32_t count);
int32_t HalveSampleRate(int32_t count, int16_t *samples);
