// The generate loop and the sample generators: per sample, a pulse and a
// noise source through the cascade of seven resonators, the nasal and the
// frication branches, a one-pole spectral tilt and the 16-bit limiter.
// Fixed point throughout; every sum wraps to 32 bits.
#include <algorithm>
#include <cstring>

#include "syntstate.h"

namespace {
int32_t wrap32(int64_t v) { return static_cast<int32_t>(v); }

void clear(synt_history &h) { h = {0, 0}; }

// One run of the type-0 generator over m samples with a fixed set of
// branches on. The coefficients and histories are copied into locals for the
// run, so the compiler keeps them in registers instead of reloading them
// through the state for every sample, and the branch tests leave the loop.
template <int32_t kFricationFactor, int32_t kTiltFactor, bool kCascade, bool kNasal, bool kFrication>
void run0(const synt_coef0 &c, synt_gen0 &g, int16_t *buffer, int32_t m) {
  const synt_coef0 k = c;
  synt_history cascade[7];
  for (int32_t r = 0; r < 7; ++r) cascade[r] = g.cascade[r];
  synt_history nasal = g.nasal;
  synt_history fric2 = g.fric2;
  synt_history fric1 = g.fric1;
  int32_t counter = g.pitch_counter;
  uint32_t noise_reg = static_cast<uint32_t>(g.noise);
  int32_t tilt = g.tilt;
  int32_t i = 0;
  for (; i < m; ++i) {
    if constexpr (!kCascade && !kNasal && !kFrication) {
      // Silence: the tilt only decays. Once a step leaves it as it is, it
      // stays, and so does every further sample; the sources still run.
      const int32_t next = wrap32(tilt + synt_q(wrap32(-int64_t{tilt}), k.tilt));
      if (next == tilt) break;
    }
    int32_t pulse = 0;
    if (++counter >= k.period) {
      pulse = 32767;
      counter = 0;
    }
    noise_reg = (noise_reg * 2) & 0xFFFF;
    if (noise_reg >= 0x8000) noise_reg ^= static_cast<uint32_t>(k.noise_mask);
    const int32_t noise = static_cast<int16_t>(noise_reg) >> 2;

    int32_t sum = 0;
    if constexpr (kCascade) {
      int32_t x = wrap32((int64_t{pulse} * k.voicing + int64_t{noise} * k.aspiration) * 2) >> 4;
      x = synt_resonate<14>(k.cascade[0], cascade[0], x);
      x = synt_resonate<11>(k.cascade[1], cascade[1], x);
      x = synt_resonate<12>(k.cascade[2], cascade[2], x);
      x = synt_resonate<14>(k.cascade[3], cascade[3], x);
      x = synt_resonate<12>(k.cascade[4], cascade[4], x);
      x = synt_resonate<13>(k.cascade[5], cascade[5], x);
      sum = synt_resonate<13>(k.cascade[6], cascade[6], x);
    }
    if constexpr (kNasal) {
      const int32_t x = wrap32(int64_t{pulse} * k.nasal * 2) >> 4;
      sum = wrap32(int64_t{sum} + synt_resonate<14>(k.nasal_res, nasal, x));
    }
    if constexpr (kFrication) {
      const int32_t x = wrap32(int64_t{noise} * k.frication * kFricationFactor) >> 4;
      const int32_t ya = synt_resonate<12>(k.fric2, fric2, x);
      const int32_t yb = synt_resonate<12>(k.fric1, fric1, ya);
      sum = wrap32(int64_t{sum} + ya);
      sum = wrap32(int64_t{sum} + int64_t{yb >> 16} * k.fric_mix * 2 - yb);
    }

    const int32_t in = wrap32(int64_t{sum} * kTiltFactor);
    tilt = wrap32(tilt + synt_q(wrap32(int64_t{in} - tilt), k.tilt));
    const int64_t w = std::clamp<int64_t>(2 * int64_t{tilt}, -134217728, 134217727);
    buffer[i] = static_cast<int16_t>(w >> 12);
  }
  if (i < m) {
    const int64_t w = std::clamp<int64_t>(2 * int64_t{tilt}, -134217728, 134217727);
    std::fill(buffer + i, buffer + m, static_cast<int16_t>(w >> 12));
    for (; i < m; ++i) {
      if (++counter >= k.period) counter = 0;
      noise_reg = (noise_reg * 2) & 0xFFFF;
      if (noise_reg >= 0x8000) noise_reg ^= static_cast<uint32_t>(k.noise_mask);
    }
  }
  for (int32_t r = 0; r < 7; ++r) g.cascade[r] = cascade[r];
  g.nasal = nasal;
  g.fric2 = fric2;
  g.fric1 = fric1;
  g.pitch_counter = counter;
  g.noise = static_cast<int32_t>(noise_reg);
  g.tilt = tilt;
}

// The type-0 generator. kFricationFactor and kTiltFactor are the two
// factors in which the 16000 variant differs from the general one; kWide
// runs the cascade in vector lanes when it is on.
template <int32_t kFricationFactor, int32_t kTiltFactor, bool kWide>
int32_t generate0(synt_state *s, int16_t *buffer, int32_t m) {
  const synt_coef0 &c = *synt_coef0_of(s);
  synt_gen0 &g = *synt_gen0_of(s);
  // Branches whose gains are 0 are off for the whole call, their histories cleared.
  const bool cascade_on = c.voicing != 0 || c.aspiration != 0;
  const bool nasal_on = c.nasal != 0;
  const bool frication_on = c.frication != 0;
  if (!cascade_on)
    for (synt_history &h : g.cascade) clear(h);
  if (!nasal_on) clear(g.nasal);
  if (!frication_on) {
    clear(g.fric2);
    clear(g.fric1);
  }
  static constexpr synt_run0_fn kRuns[8] = {
      run0<kFricationFactor, kTiltFactor, false, false, false>, run0<kFricationFactor, kTiltFactor, false, false, true>,
      run0<kFricationFactor, kTiltFactor, false, true, false>,  run0<kFricationFactor, kTiltFactor, false, true, true>,
      run0<kFricationFactor, kTiltFactor, true, false, false>,  run0<kFricationFactor, kTiltFactor, true, false, true>,
      run0<kFricationFactor, kTiltFactor, true, true, false>,   run0<kFricationFactor, kTiltFactor, true, true, true>,
  };
  synt_run0_fn run = kWide ? synt_wide_run0(kFricationFactor == 2, cascade_on, nasal_on, frication_on) : nullptr;
  if (!run) run = kRuns[(cascade_on ? 4 : 0) | (nasal_on ? 2 : 0) | (frication_on ? 1 : 0)];
  run(c, g, buffer, m);
  s->mark = 2;
  return m;
}
}  // namespace

int32_t synt_generate0(synt_state *s, int16_t *buffer, int32_t m) { return generate0<4, 4, false>(s, buffer, m); }

int32_t synt_generate0_16k(synt_state *s, int16_t *buffer, int32_t m) { return generate0<2, 3, false>(s, buffer, m); }

int32_t synt_generate0_wide(synt_state *s, int16_t *buffer, int32_t m) { return generate0<4, 4, true>(s, buffer, m); }

int32_t synt_generate0_16k_wide(synt_state *s, int16_t *buffer, int32_t m) {
  return generate0<2, 3, true>(s, buffer, m);
}

// The reduced model has no signal path; its periods are written as silence
// so that the caller's buffer never holds stale data.
int32_t synt_generate1(synt_state *, int16_t *buffer, int32_t m) {
  std::memset(buffer, 0, static_cast<size_t>(m) * sizeof(int16_t));
  return 0;
}

int16_t synt_generate(synt_state *s, int16_t *buffer, int16_t n) {
  if (!s) return 0;
  s->samples_done = 0;
  if (!buffer || n <= 0) return 0;
  int32_t want = n;
  int32_t produced = 0;
  while (want != 0) {
    if (s->samples_left == 0 || s->mark == 0) {
      // A period is at least one sample, so the loop always advances.
      int32_t p = std::max<int32_t>(s->sample_rate / s->frame_rate, 1);
      if (s->halving) p *= 2;
      s->samples_left = static_cast<int16_t>(p);
      const synt_frame *frame = s->frame_cb ? s->frame_cb(s->user) : nullptr;
      if (frame)
        s->update(s, frame);
      else
        s->samples_left = static_cast<int16_t>(-s->samples_left);
    }
    if (s->samples_left > 0) {
      const int32_t m = std::min<int32_t>(s->samples_left, want);
      s->samples_left = static_cast<int16_t>(s->samples_left - m);
      want -= m;
      s->generator(s, buffer, m);
      produced += m;
      s->samples_done = static_cast<int16_t>(produced);
      buffer += m;
    } else {
      const int32_t m = std::min<int32_t>(-s->samples_left, want);
      s->samples_left = static_cast<int16_t>(s->samples_left + m);
      want -= m;
      std::memset(buffer, 0, static_cast<size_t>(m) * sizeof(int16_t));
      buffer += m;
    }
  }
  return static_cast<int16_t>(produced);
}
