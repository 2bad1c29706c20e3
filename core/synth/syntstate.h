// Internal records of the formant synthesizer, shared by its modules (and
// read by its tests and benchmarks). Callers outside the synthesizer use
// synt.h only.
#pragma once

#include <cstdint>
#include <iterator>

#include "synt.h"
#include "synt_units.h"

enum : int32_t {
  SYNT_PARAMS = 32,  // entries of a parameter table
  // Frequency, bandwidth and gain indices (0-127, 0-31, 0-31), as synt_units.txt gives them.
  SYNT_FREQS = static_cast<int32_t>(std::size(synt_units::freq_scale)),
  SYNT_BANDWIDTHS = static_cast<int32_t>(std::size(synt_units::bandwidth_steps)),
  SYNT_GAINS = synt_units::gain_indices,
  SYNT_FRAME_WORDS = 32,
  SYNT_MIN_FRAME_RATE = 2,
  SYNT_MAX_FRAME_RATE = 1000,
  SYNT_NAME_SCAN = 25,  // entries searched in a name list with a count word of 0 or more
};

// Entries of a parameter table that the generators use, in table order.
enum : int32_t {
  SYNT_F1,
  SYNT_B1,
  SYNT_F2,
  SYNT_B2,
  SYNT_F3,
  SYNT_B3,
  SYNT_F4,
  SYNT_B4,
  SYNT_FH,
  SYNT_K1,
  SYNT_C1,
  SYNT_K2,
  SYNT_C2,
  SYNT_FN,
  SYNT_BN,
  SYNT_AK,
  SYNT_AC,
  SYNT_AH,
  SYNT_AN,
  SYNT_A0,
  SYNT_F0,
  SYNT_USED_PARAMS,
};

// One synthesizer parameter: its two-letter name, the frame word that
// carries its value (-1 = not in the frame) and the value used then.
struct synt_param {
  const char *name;
  int16_t position;
  int16_t value;
};

// A two-pole resonator's coefficients, fixed point with 16 + q fraction
// bits: m = -r^2, h = r cos(theta), a = 1 - 2h - m (unity gain at 0 Hz).
struct synt_resonator {
  int32_t m;
  int32_t h;
  int32_t a;
};

// A resonator's output history: two samples back, one sample back.
struct synt_history {
  int32_t y2;
  int32_t y1;
};

// Type-0 coefficients, set once per frame.
struct synt_coef0 {
  int32_t period;      // pitch period in samples
  int32_t noise_mask;  // feedback taps of the noise register
  int32_t voicing;
  int32_t aspiration;
  synt_resonator cascade[7];  // F1, FH/10, FH/25, F2, FH/29, F4, F3
  int32_t nasal;
  synt_resonator nasal_res;
  int32_t frication;
  synt_resonator fric2;  // K2/C2, fed by the noise
  synt_resonator fric1;  // K1/C1, fed by fric2's output
  int32_t fric_mix;
  int32_t tilt;  // one-pole low-pass coefficient, a fraction in 31 bits
};

// Type-0 generator state; carries across frames and generate calls.
struct synt_gen0 {
  int32_t pitch_counter;
  int32_t noise;  // 16 significant bits
  synt_history cascade[7];
  synt_history nasal;
  synt_history fric2;
  synt_history fric1;
  int32_t tilt;
};

// Type-1 coefficients (reduced model).
struct synt_coef1 {
  int32_t period;
  int32_t noise_mask;
  int32_t voicing;
  int32_t aspiration;
  synt_resonator res_f1;  // F1/B1, q 14
  synt_resonator res_fh;  // FH - 4 / bandwidth 10, q 12
  synt_resonator res_f3;  // F3/B3, q 12
  synt_resonator res_f2;  // F2/B2, q 13
  int32_t nasal;
  synt_resonator nasal_res;  // FN/BN, q 14
  int32_t frication;
  synt_resonator fric1;  // K1/C1, q 12
  int32_t fric_mix;
  int32_t tilt;  // 1000 Hz corner
};

struct synt_gen1 {
  int32_t pitch_counter;
  int32_t noise;
};

// The type's coefficient record (synt_coef0/1) and generator state (synt_gen0/1).
struct synt_voice {
  void *coef;
  void *gen;
};

// Tables of one state: the parameter table copy and the tables computed
// for the sample rate (the gain table does not depend on it).
struct synt_tables {
  synt_voice *voice;
  synt_param *params;   // SYNT_PARAMS
  int16_t *gain;        // SYNT_GAINS
  int16_t *resonance;   // SYNT_FREQS: 32767 r cos(theta)
  int16_t *bandwidth1;  // SYNT_BANDWIDTHS: 32767 exp(-pi d / fs)
  int16_t *radius;      // SYNT_FREQS: -32767 r^2
  int16_t *bandwidth2;  // SYNT_BANDWIDTHS: 32767 exp(-2 pi d / fs)
};

using synt_update_fn = int32_t (*)(synt_state *state, const synt_frame *frame);
using synt_generator_fn = int32_t (*)(synt_state *state, int16_t *buffer, int32_t m);

struct synt_state {
  int32_t mark;  // 0 when created; 2 once the type-0 generator has run
  int16_t type;
  synt_frame_cb frame_cb;
  void *user;
  int32_t table_choice;  // 0 = table A, else table B
  const int16_t *names;  // last SYNT_PARAM_NAMES list
  int16_t frame_rate;
  int32_t sample_rate;
  int32_t format;
  synt_tables *tables;
  synt_update_fn update;
  synt_generator_fn generator;
  int16_t samples_left;  // negative: samples of silence still to write
  int16_t halving;       // type 1 at 16000 or more runs at half the rate
  int16_t samples_done;  // samples generated so far in the current generate call
};

inline synt_coef0 *synt_coef0_of(synt_state *s) { return static_cast<synt_coef0 *>(s->tables->voice->coef); }
inline synt_gen0 *synt_gen0_of(synt_state *s) { return static_cast<synt_gen0 *>(s->tables->voice->gen); }
inline synt_coef1 *synt_coef1_of(synt_state *s) { return static_cast<synt_coef1 *>(s->tables->voice->coef); }
inline synt_gen1 *synt_gen1_of(synt_state *s) { return static_cast<synt_gen1 *>(s->tables->voice->gen); }

// Constant tables (synttab.cpp).
extern const synt_param synt_table_a[SYNT_PARAMS];
extern const synt_param synt_table_b[SYNT_PARAMS];
// The units' tables (synt_units.txt).
inline constexpr const auto &synt_freq_scale = synt_units::freq_scale;            // hertz, 24 steps per octave
inline constexpr const auto &synt_bandwidth_steps = synt_units::bandwidth_steps;  // added bandwidth, hertz

// Computed tables (synttab.cpp).
void synt_build_gain_table(int16_t *gain);
void synt_build_rate_tables(synt_tables *tables, int32_t sample_rate);
// (1 - exp(-omega / fs)) in 31 bits: a one-pole low-pass at omega / 2 pi hertz.
int32_t synt_tilt_coefficient(double omega, int32_t sample_rate);
inline constexpr double SYNT_TILT_OMEGA0 = 1256.63706144;  // 200 Hz
inline constexpr double SYNT_TILT_OMEGA1 = 6283.1853072;   // 1000 Hz

// Frame updates (syntupd.cpp).
synt_resonator synt_resonator_coefs(const synt_tables *tables, int32_t freq, int32_t bandwidth, int32_t q);
int32_t synt_update0(synt_state *state, const synt_frame *frame);
int32_t synt_update1(synt_state *state, const synt_frame *frame);

// Sample generators (syntgen.cpp). The _wide forms give the same samples
// and run the cascade in vector lanes; they need synt_wide_available().
int32_t synt_generate0(synt_state *state, int16_t *buffer, int32_t m);
int32_t synt_generate0_16k(synt_state *state, int16_t *buffer, int32_t m);
int32_t synt_generate0_wide(synt_state *state, int16_t *buffer, int32_t m);
int32_t synt_generate0_16k_wide(synt_state *state, int16_t *buffer, int32_t m);
int32_t synt_generate1(synt_state *state, int16_t *buffer, int32_t m);

// The vector form of one type-0 run (syntwide.cpp): whether this processor
// has its instructions (AVX2), and the run for the 16000 variant or the
// general one with the given branches on: the cascade with any parallel
// branches, or frication alone; null for the other sets (and where it is
// not built), which the scalar runs take.
using synt_run0_fn = void (*)(const synt_coef0 &coef, synt_gen0 &gen, int16_t *buffer, int32_t m);
bool synt_wide_available();
synt_run0_fn synt_wide_run0(bool rate_16k, bool cascade, bool nasal, bool frication);

// Q(a, b): the 64-bit product of two 32-bit values, shifted right by 31.
inline int64_t synt_q(int32_t a, int32_t b) { return (int64_t{a} * b) >> 31; }

// One resonator step of precision Q: y = (Q(a,x) + Q(m,y2) + 2 Q(h,y1)) * 2^(15-Q),
// wrapped to 32 bits.
template <int Q>
inline int32_t synt_resonate(const synt_resonator &r, synt_history &h, int32_t x) {
  int64_t sum = synt_q(r.a, x) + synt_q(r.m, h.y2) + 2 * synt_q(r.h, h.y1);
  auto y = static_cast<int32_t>(static_cast<uint32_t>(sum) << (15 - Q));
  h.y2 = h.y1;
  h.y1 = y;
  return y;
}
