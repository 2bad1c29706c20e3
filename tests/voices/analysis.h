// Measurements on synthesized samples: level, formant frequencies by linear
// prediction, energy in a frequency band, and the pitch by autocorrelation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace analysis {

using Samples = std::vector<int16_t>;

// Root mean square of samples [from, to).
double rms(const Samples &s, size_t from, size_t to);

// Formant frequencies in hertz of the stretch [from, to), lowest first:
// the resonances of a linear-prediction model (order 18, pre-emphasis,
// Hamming window) narrower than 600 Hz and above 150 Hz.
std::vector<double> formants(const Samples &s, size_t from, size_t to, int32_t rate);

// Share of the stretch's energy that lies between lo and hi hertz.
double band_share(const Samples &s, size_t from, size_t to, int32_t rate, double lo, double hi);

// The strongest level in decibels (of an arbitrary reference, the same for
// every call) that the stretch's spectrum reaches between lo and hi hertz:
// Hann-windowed 30 ms pieces, their powers averaged, on a 10 Hz grid.
double peak_level_db(const Samples &s, size_t from, size_t to, int32_t rate, double lo, double hi);

// The spectral centre of gravity in hertz of the stretch between lo and hi
// hertz (one Hann-windowed piece, power-weighted, on a 25 Hz grid).
double centroid(const Samples &s, size_t from, size_t to, int32_t rate, double lo, double hi);

// Fundamental frequency in hertz of the stretch by autocorrelation between
// 60 and 250 Hz; 0 when no period stands out (unvoiced or silent).
double pitch(const Samples &s, size_t from, size_t to, int32_t rate);

// The samples through a low-pass filter with its corner at `hz`.
Samples low_pass(const Samples &s, double hz, int32_t rate);

}  // namespace analysis
