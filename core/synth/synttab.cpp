// The synthesizer's constant tables and the tables computed for a sample
// rate: gains, resonator cosines and radii, and bandwidth widening factors.
#include <cmath>

#include "syntstate.h"

namespace {
constexpr double kPi = 3.1415926536;
constexpr double kTwoPi = 6.2831853072;

constexpr double kFloor = synt_units::natural_bandwidth_floor;
constexpr double kShare = synt_units::natural_bandwidth_share;

// Natural bandwidth of a resonance at f hertz: 50 Hz low, f / 20 high.
double natural_bandwidth(double f) { return std::sqrt((f * kShare) * (f * kShare) + kFloor * kFloor); }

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

void synt_build_gain_table(int16_t *gain) {
  gain[0] = 0;
  for (int32_t g = 1; g < SYNT_GAINS; ++g)
    gain[g] = truncate16(32767.0 * std::pow(10.0, (g - (SYNT_GAINS - 1)) * (synt_units::gain_step_db / 20.0)));
}

void synt_build_rate_tables(synt_tables *t, int32_t sample_rate) {
  const double fs = sample_rate;
  for (int32_t k = 0; k < SYNT_FREQS; ++k) {
    const double f = synt_freq_scale[k];
    const double b = natural_bandwidth(f);
    t->resonance[k] = truncate16(32767.0 * std::exp(-kPi * b / fs) * std::cos(kTwoPi * f / fs));
    t->radius[k] = truncate16(-32767.0 * std::exp(-kTwoPi * b / fs));
  }
  // Widening by d hertz relative to the natural bandwidth at 1 kHz.
  const double b0 = std::sqrt(kFloor * kFloor + kFloor * kFloor);
  for (int32_t i = 0; i < SYNT_BANDWIDTHS; ++i) {
    const double d = synt_bandwidth_steps[i];
    t->bandwidth1[i] = truncate16(32767.0 * std::exp(-kPi * (d + b0) / fs) / std::exp(-kPi * b0 / fs));
    t->bandwidth2[i] = truncate16(32767.0 * std::exp(-kTwoPi * (d + b0) / fs) / std::exp(-kTwoPi * b0 / fs));
  }
}

int32_t synt_tilt_coefficient(double omega, int32_t sample_rate) {
  return static_cast<int32_t>((1.0 - std::exp(-omega / sample_rate)) * 2147483647.0);
}
