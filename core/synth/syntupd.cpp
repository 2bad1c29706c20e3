// Frame updates: once per frame period the frame's parameter values become
// gains, resonator coefficients and a pitch period.
#include <algorithm>

#include "syntstate.h"

namespace {
enum class range { frequency, bandwidth, gain, raw };

// The value of parameter entry e: the frame word at its position, or its
// default. Indices into the tables are clamped to the tables' ranges, so a
// frame (or a table-B default in hertz) can never reach outside them.
int32_t value_of(const synt_tables *t, const synt_frame *frame, int32_t e, range r) {
  const synt_param &p = t->params[e];
  int32_t v = (p.position >= 0 && p.position < SYNT_FRAME_WORDS) ? frame->word[p.position] : p.value;
  switch (r) {
    case range::frequency:
      return std::clamp<int32_t>(v, 0, SYNT_FREQS - 1);
    case range::bandwidth:
      return std::clamp<int32_t>(v, 0, SYNT_BANDWIDTHS - 1);
    case range::gain:
      return std::clamp<int32_t>(v, 0, SYNT_GAINS - 1);
    case range::raw:
      break;
  }
  return v;
}

int32_t freq(const synt_tables *t, const synt_frame *f, int32_t e) { return value_of(t, f, e, range::frequency); }
int32_t bw(const synt_tables *t, const synt_frame *f, int32_t e) { return value_of(t, f, e, range::bandwidth); }
int32_t gain(const synt_tables *t, const synt_frame *f, int32_t e) { return t->gain[value_of(t, f, e, range::gain)]; }

// Gains common to both types, each truncated.
struct frame_gains {
  int32_t voicing, aspiration, nasal, fric_mix, frication;
};

frame_gains gains_of(const synt_tables *t, const synt_frame *f) {
  return {gain(t, f, SYNT_A0), gain(t, f, SYNT_AH) / 4, gain(t, f, SYNT_AN) / 2, gain(t, f, SYNT_AK),
          gain(t, f, SYNT_AC) / 4};
}

// The pitch value in 2 Hz units: F0 when voiced, else 10; never below 10.
int32_t pitch_of(const synt_tables *t, const synt_frame *f, const frame_gains &g) {
  int32_t p = (g.voicing != 0 || g.nasal != 0) ? value_of(t, f, SYNT_F0, range::raw) : 10;
  return std::max<int32_t>(p, 10);
}

// Sets the gains of either type's coefficient record; returns the pitch value.
template <typename Coef>
int32_t set_gains(Coef *c, const synt_tables *t, const synt_frame *f) {
  const frame_gains g = gains_of(t, f);
  c->voicing = g.voicing;
  c->aspiration = g.aspiration;
  c->nasal = g.nasal;
  c->fric_mix = g.fric_mix;
  c->frication = g.frication;
  return pitch_of(t, f, g);
}
}  // namespace

synt_resonator synt_resonator_coefs(const synt_tables *t, int32_t f, int32_t b, int32_t q) {
  const int32_t s = 15 - q;
  synt_resonator r;
  r.h = static_cast<int32_t>((int64_t{t->resonance[f]} * t->bandwidth1[b] * 2) >> s);
  r.m = static_cast<int32_t>((int64_t{t->bandwidth2[b]} * t->radius[f] * 2) >> s);
  r.a = static_cast<int32_t>(int64_t{2147483647 >> s} - 2 * int64_t{r.h} - r.m);
  return r;
}

int32_t synt_update0(synt_state *s, const synt_frame *frame) {
  const synt_tables *t = s->tables;
  synt_coef0 *c = synt_coef0_of(s);
  const int32_t pitch = set_gains(c, t, frame);

  const int32_t fh = freq(t, frame, SYNT_FH);
  c->cascade[0] = synt_resonator_coefs(t, freq(t, frame, SYNT_F1), bw(t, frame, SYNT_B1), 14);
  c->cascade[1] = synt_resonator_coefs(t, fh, 10, 11);
  c->cascade[2] = synt_resonator_coefs(t, fh, 25, 12);
  c->cascade[3] = synt_resonator_coefs(t, freq(t, frame, SYNT_F2), bw(t, frame, SYNT_B2), 14);
  c->cascade[4] = synt_resonator_coefs(t, fh, 29, 12);
  c->cascade[5] = synt_resonator_coefs(t, freq(t, frame, SYNT_F4), bw(t, frame, SYNT_B4), 13);
  c->cascade[6] = synt_resonator_coefs(t, freq(t, frame, SYNT_F3), bw(t, frame, SYNT_B3), 13);
  c->nasal_res = synt_resonator_coefs(t, freq(t, frame, SYNT_FN), bw(t, frame, SYNT_BN), 14);
  c->fric2 = synt_resonator_coefs(t, freq(t, frame, SYNT_K2), bw(t, frame, SYNT_C2), 12);
  c->fric1 = synt_resonator_coefs(t, freq(t, frame, SYNT_K1), bw(t, frame, SYNT_C1), 12);

  c->period = (s->sample_rate / pitch) / 2;
  return 0;
}

int32_t synt_update1(synt_state *s, const synt_frame *frame) {
  const synt_tables *t = s->tables;
  synt_coef1 *c = synt_coef1_of(s);
  const int32_t pitch = set_gains(c, t, frame);

  // The shifted index is clamped after the shift, so FH below 4 gives 0.
  const int32_t fh = std::clamp<int32_t>(value_of(t, frame, SYNT_FH, range::raw) - 4, 0, SYNT_FREQS - 1);
  c->res_f1 = synt_resonator_coefs(t, freq(t, frame, SYNT_F1), bw(t, frame, SYNT_B1), 14);
  c->res_fh = synt_resonator_coefs(t, fh, 10, 12);
  c->res_f3 = synt_resonator_coefs(t, freq(t, frame, SYNT_F3), bw(t, frame, SYNT_B3), 12);
  c->res_f2 = synt_resonator_coefs(t, freq(t, frame, SYNT_F2), bw(t, frame, SYNT_B2), 13);
  c->nasal_res = synt_resonator_coefs(t, freq(t, frame, SYNT_FN), bw(t, frame, SYNT_BN), 14);
  c->fric1 = synt_resonator_coefs(t, freq(t, frame, SYNT_K1), bw(t, frame, SYNT_C1), 12);

  c->period = static_cast<int16_t>(s->sample_rate / pitch) / 2;
  return 0;
}
