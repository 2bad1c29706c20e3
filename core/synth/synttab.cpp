// The synthesizer's constant tables and the tables computed for a sample
// rate: gains, resonator cosines and radii, and bandwidth widening factors.
#include <cmath>

#include "syntstate.h"

namespace {
constexpr double kPi = 3.1415926536;
constexpr double kTwoPi = 6.2831853072;

// Natural bandwidth of a resonance at f hertz: 50 Hz low, f / 20 high.
double natural_bandwidth(double f) { return std::sqrt((f * 0.05) * (f * 0.05) + 2500.0); }

int16_t truncate16(double v) { return static_cast<int16_t>(static_cast<int32_t>(v)); }
}  // namespace

// Table A: values are table indices (frequency, bandwidth, gain), pitch in 2 Hz units.
const synt_param synt_table_a[SYNT_PARAMS] = {
    {"F1", 1, 44},   {"B1", 2, 0},   {"F2", 3, 61},  {"B2", 4, 0},   {"F3", 5, 91},   {"B3", 6, 1},   {"F4", 7, 99},
    {"B4", 8, 2},    {"FH", 9, 107}, {"K1", 10, 90}, {"C1", 11, 2},  {"K2", 12, 107}, {"C2", 13, 3},  {"FN", 14, 3},
    {"BN", 15, 0},   {"AK", 16, 0},  {"AC", 17, 0},  {"AH", 18, 0},  {"AN", 19, 0},   {"A0", 20, 20}, {"F0", 21, 50},
    {"RG", -1, 110}, {"RK", -1, 40}, {"FA", -1, 0},  {"AZ", -1, 0},  {"NA", -1, 0},   {"NM", -1, 0},  {"DI", -1, 0},
    {"FZ", -1, 73},  {"BZ", -1, 31}, {"FP", -1, 73}, {"BP", -1, 31},
};

// Table B: the same parameters with their defaults in hertz.
const synt_param synt_table_b[SYNT_PARAMS] = {
    {"F1", 1, 650},   {"B1", 2, 50},    {"F2", 3, 1100}, {"B2", 4, 70},    {"F3", 5, 2500},  {"B3", 6, 100},
    {"F4", 7, 3200},  {"B4", 8, 120},   {"FH", 9, 4000}, {"K1", 10, 2500}, {"C1", 11, 150},  {"K2", 12, 4000},
    {"C2", 13, 250},  {"FN", 14, 200},  {"BN", 15, 50},  {"AK", 16, 0},    {"AC", 17, 0},    {"AH", 18, 0},
    {"AN", 19, 0},    {"A0", 20, 20},   {"F0", 21, 100}, {"RG", -1, 110},  {"RK", -1, 40},   {"FA", -1, 0},
    {"AZ", -1, 0},    {"NA", -1, 0},    {"NM", -1, 0},   {"DI", -1, 0},    {"FZ", -1, 1500}, {"BZ", -1, 4000},
    {"FP", -1, 1500}, {"BP", -1, 4000},
};

const double synt_freq_scale[SYNT_FREQS] = {
    183.401, 188.775, 194.306, 200,     205.861, 211.893, 218.102, 224.492, 231.071, 237.841, 244.811, 251.984, 259.368,
    266.968, 274.791, 282.843, 291.131, 299.662, 308.442, 317.48,  326.783, 336.359, 346.215, 356.36,  366.802, 377.55,
    388.613, 400,     411.721, 423.785, 436.203, 448.985, 462.141, 475.683, 489.622, 503.969, 518.736, 533.936, 549.582,
    565.686, 582.261, 599.323, 616.885, 634.961, 653.566, 672.717, 692.429, 712.719, 733.603, 755.1,   777.226, 800,
    823.442, 847.571, 872.407, 897.97,  924.282, 951.366, 979.243, 1007.94, 1037.47, 1067.87, 1099.16, 1131.37, 1164.52,
    1198.65, 1233.77, 1269.92, 1307.13, 1345.43, 1384.86, 1425.44, 1467.21, 1510.2,  1554.45, 1600,    1646.88, 1695.14,
    1744.81, 1795.94, 1848.56, 1902.73, 1958.49, 2015.87, 2074.94, 2135.74, 2198.33, 2262.74, 2329.05, 2397.29, 2467.54,
    2539.84, 2614.27, 2690.87, 2769.72, 2850.88, 2934.41, 3020.4,  3108.9,  3200,    3293.77, 3390.28, 3489.63, 3591.88,
    3697.13, 3805.46, 3916.97, 4031.75, 4149.89, 4271.49, 4396.65, 4525.48, 4658.09, 4794.58, 4935.08, 5079.69, 5228.53,
    5381.74, 5539.44, 5701.75, 5868.83, 6040.8,  6217.81, 6400,    6587.54, 6780.57, 6979.25, 7183.76,
};

const int16_t synt_bandwidth_steps[SYNT_BANDWIDTHS] = {
    0,   32,  64,  96,  128, 160, 192, 224,  256,  288,  320,  352,  384,  416,  448,  480,
    512, 593, 674, 755, 836, 917, 998, 1080, 1300, 1570, 1890, 2280, 2750, 3320, 4000, 4825,
};

void synt_build_gain_table(int16_t *gain) {
  gain[0] = 0;
  for (int32_t g = 1; g < SYNT_GAINS; ++g) gain[g] = truncate16(32767.0 * std::pow(10.0, (g - 31) * 0.05));
}

void synt_build_rate_tables(synt_tables *t, int32_t sample_rate) {
  const double fs = sample_rate;
  for (int32_t k = 0; k < SYNT_FREQS; ++k) {
    const double f = synt_freq_scale[k];
    const double b = natural_bandwidth(f);
    t->resonance[k] = truncate16(32767.0 * std::exp(-kPi * b / fs) * std::cos(kTwoPi * f / fs));
    t->radius[k] = truncate16(-32767.0 * std::exp(-kTwoPi * b / fs));
  }
  // Widening by d hertz relative to the natural bandwidth of 50 Hz.
  const double b0 = std::sqrt(50.0 * 50.0 + 2500.0);
  for (int32_t i = 0; i < SYNT_BANDWIDTHS; ++i) {
    const double d = synt_bandwidth_steps[i];
    t->bandwidth1[i] = truncate16(32767.0 * std::exp(-kPi * (d + b0) / fs) / std::exp(-kPi * b0 / fs));
    t->bandwidth2[i] = truncate16(32767.0 * std::exp(-kTwoPi * (d + b0) / fs) / std::exp(-kTwoPi * b0 / fs));
  }
}

int32_t synt_tilt_coefficient(double omega, int32_t sample_rate) {
  return static_cast<int32_t>((1.0 - std::exp(-omega / sample_rate)) * 2147483647.0);
}
