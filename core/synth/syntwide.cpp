// The type-0 generator in vector lanes (AVX2), for processors that have
// them: the same integer arithmetic as syntgen.cpp, so the same samples bit
// for bit, with the seven cascade resonators and the nasal resonator
// stepped together.
//
// The cascade is a chain: resonator k takes resonator k-1's output of the
// same sample. The lanes therefore run as a wavefront: in step t, lane k
// (k < 7) works on sample t-k and takes lane k-1's output of the step
// before; lane 7, the nasal resonator, works on sample t. A run of m
// samples takes m + 6 steps; in the first and the last six some lanes wait,
// so that every history holds its sample-by-sample value at the run's end.
//
// The lanes live in two vectors of four 64-bit elements, the even lanes
// (0, 2, 4, 6) and the odd ones (1, 3, 5, 7), each value in the low half of
// its element: an odd lane's input is the even vector as it stands, an even
// lane's input the odd vector moved up by one element. Each resonator step
// needs Q(c, y) = (c * y) >> 31 only modulo 2^32 (the sum is shifted left
// and wrapped to 32 bits), that is bits 31..62 of the 64-bit product, which
// a logical shift right by 31 leaves in the low half; the high halves carry
// no meaning and are never read (the products take the low halves only).
#include "syntstate.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#define SYNT_WIDE __attribute__((target("avx2")))

namespace {
constexpr int32_t kDepth = 6;  // the cascade's last lane lags the first by six samples

int32_t wrap32(int64_t v) { return static_cast<int32_t>(v); }

// One vector of four lanes: coefficients, left shifts 15 - Q, the lag of
// each lane's sample behind the step, and the histories.
struct lanes {
  __m256i a, m, h, shift, lag;
  __m256i y1, y2;
};

// One resonator step of each lane of v, given each lane's input: the sum
// m + 2 h + a of the low halves of Q, shifted. The input's term comes last,
// as it is the one that waits for the other vector.
SYNT_WIDE inline __m256i lanes_step(const lanes &v, __m256i in) {
  const __m256i qh = _mm256_srli_epi64(_mm256_mul_epi32(v.h, v.y1), 31);
  const __m256i qm = _mm256_srli_epi64(_mm256_mul_epi32(v.m, v.y2), 31);
  const __m256i qa = _mm256_srli_epi64(_mm256_mul_epi32(v.a, in), 31);
  const __m256i sum = _mm256_add_epi64(_mm256_add_epi64(qm, _mm256_add_epi64(qh, qh)), qa);
  return _mm256_sllv_epi64(sum, v.shift);
}

SYNT_WIDE inline void lanes_advance(lanes &v, __m256i out) {
  v.y2 = v.y1;
  v.y1 = out;
}

// As lanes_advance, for the lanes whose sample of step t lies in the run
// (0 <= t - lag < m); the other lanes keep their histories.
SYNT_WIDE inline void lanes_advance_some(lanes &v, __m256i out, int32_t t, int32_t m) {
  const __m256i sample = _mm256_sub_epi64(_mm256_set1_epi64x(t), v.lag);
  const __m256i on = _mm256_andnot_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), sample),
                                         _mm256_cmpgt_epi64(_mm256_set1_epi64x(m), sample));
  v.y2 = _mm256_blendv_epi8(v.y2, v.y1, on);
  v.y1 = _mm256_blendv_epi8(v.y1, out, on);
}

// The even lanes' input: the new cascade input in lane 0, then the odd
// lanes 1, 3, 5 (moved up one element).
SYNT_WIDE inline __m256i even_input(const lanes &odd, int32_t cascade_in) {
  const __m256i moved = _mm256_permute4x64_epi64(odd.y1, 0x90);  // elements 0, 0, 1, 2
  return _mm256_blend_epi32(moved, _mm256_set1_epi32(cascade_in), 0x01);
}

// The odd lanes' input: the even lanes 0, 2, 4, and the nasal input in lane 7.
template <bool kNasal>
SYNT_WIDE inline __m256i odd_input(const lanes &even, int32_t nasal_in) {
  if constexpr (!kNasal) return even.y1;  // lane 7 has no coefficients then
  return _mm256_blend_epi32(even.y1, _mm256_set1_epi32(nasal_in), 0x40);
}

// The low half of element 3: lane 6 of the even vector, lane 7 of the odd one.
SYNT_WIDE inline int32_t last_lane(__m256i v) { return _mm_extract_epi32(_mm256_extracti128_si256(v, 1), 2); }

SYNT_WIDE inline __m256i load4(int32_t e0, int32_t e1, int32_t e2, int32_t e3) {
  return _mm256_set_epi64x(e3, e2, e1, e0);
}

// The scalar part of one sample: pulse and noise sources, the inputs of the
// cascade and the nasal lanes, and the frication branch's contribution.
struct source {
  int32_t counter;
  uint32_t noise_reg;
};

template <int32_t kFricationFactor, bool kNasal, bool kFrication>
SYNT_WIDE inline void source_step(const synt_coef0 &k, source &src, int32_t *cascade_in, int32_t *nasal_in,
                                  int32_t *fric_in) {
  int32_t pulse = 0;
  if (++src.counter >= k.period) {
    pulse = 32767;
    src.counter = 0;
  }
  src.noise_reg = (src.noise_reg * 2) & 0xFFFF;
  if (src.noise_reg >= 0x8000) src.noise_reg ^= static_cast<uint32_t>(k.noise_mask);
  const int32_t noise = static_cast<int16_t>(src.noise_reg) >> 2;
  *cascade_in = wrap32((int64_t{pulse} * k.voicing + int64_t{noise} * k.aspiration) * 2) >> 4;
  *nasal_in = kNasal ? wrap32(int64_t{pulse} * k.nasal * 2) >> 4 : 0;
  *fric_in = kFrication ? wrap32(int64_t{noise} * k.frication * kFricationFactor) >> 4 : 0;
}

// The frication branch's two resonators as a wavefront of two 64-bit lanes:
// lane 0 (K2/C2) on sample t, lane 1 (K1/C1) on sample t-1, fed by lane 0's
// output of the step before; both of precision 12.
struct pair_lanes {
  __m128i a, m, h, lag;
  __m128i y1, y2;
};

SYNT_WIDE inline __m128i pair_step(const pair_lanes &v, int32_t fric_in) {
  const __m128i in = _mm_unpacklo_epi64(_mm_cvtsi32_si128(fric_in), v.y1);
  const __m128i qh = _mm_srli_epi64(_mm_mul_epi32(v.h, v.y1), 31);
  const __m128i qm = _mm_srli_epi64(_mm_mul_epi32(v.m, v.y2), 31);
  const __m128i qa = _mm_srli_epi64(_mm_mul_epi32(v.a, in), 31);
  return _mm_slli_epi64(_mm_add_epi64(_mm_add_epi64(qm, _mm_add_epi64(qh, qh)), qa), 15 - 12);
}

SYNT_WIDE inline void pair_advance(pair_lanes &v, __m128i out) {
  v.y2 = v.y1;
  v.y1 = out;
}

SYNT_WIDE inline void pair_advance_some(pair_lanes &v, __m128i out, int32_t t, int32_t m) {
  const __m128i sample = _mm_sub_epi64(_mm_set1_epi64x(t), v.lag);
  const __m128i on =
      _mm_andnot_si128(_mm_cmpgt_epi64(_mm_setzero_si128(), sample), _mm_cmpgt_epi64(_mm_set1_epi64x(m), sample));
  v.y2 = _mm_blendv_epi8(v.y2, v.y1, on);
  v.y1 = _mm_blendv_epi8(v.y1, out, on);
}

// The frication branch's coefficients and histories in its pair of lanes.
SYNT_WIDE inline pair_lanes pair_load(const synt_coef0 &k, const synt_gen0 &g) {
  pair_lanes v;
  v.a = _mm_set_epi64x(k.fric1.a, k.fric2.a);
  v.m = _mm_set_epi64x(k.fric1.m, k.fric2.m);
  v.h = _mm_set_epi64x(k.fric1.h, k.fric2.h);
  v.lag = _mm_set_epi64x(1, 0);
  v.y1 = _mm_set_epi64x(g.fric1.y1, g.fric2.y1);
  v.y2 = _mm_set_epi64x(g.fric1.y2, g.fric2.y2);
  return v;
}

// The end of a run: the frication branch's histories, the sources and the
// tilt back into the generator's state.
SYNT_WIDE inline void store_rest(synt_gen0 &g, const pair_lanes &fric, const source &src, int32_t tilt) {
  alignas(16) int64_t f1[2], f2[2];
  _mm_store_si128(reinterpret_cast<__m128i *>(f1), fric.y1);
  _mm_store_si128(reinterpret_cast<__m128i *>(f2), fric.y2);
  g.fric2 = {static_cast<int32_t>(f2[0]), static_cast<int32_t>(f1[0])};
  g.fric1 = {static_cast<int32_t>(f2[1]), static_cast<int32_t>(f1[1])};
  g.pitch_counter = src.counter;
  g.noise = static_cast<int32_t>(src.noise_reg);
  g.tilt = tilt;
}

// The end of one sample: the cascade's and the parallel branches' outputs
// summed (sums modulo 2^32, so their order does not matter), tilt, limiter.
template <int32_t kTiltFactor>
SYNT_WIDE inline int16_t finish(const synt_coef0 &k, int32_t &tilt, int32_t sum) {
  const int32_t in = wrap32(int64_t{sum} * kTiltFactor);
  tilt = wrap32(tilt + synt_q(wrap32(int64_t{in} - tilt), k.tilt));
  int64_t w = 2 * int64_t{tilt};
  w = w < -134217728 ? -134217728 : w > 134217727 ? 134217727 : w;
  return static_cast<int16_t>(w >> 12);
}

// One run of m samples with the cascade on and a fixed set of parallel
// branches: the lanes' coefficients and histories, the sources and the
// parallel branches' state, kept in locals for the run.
template <int32_t kFricationFactor, int32_t kTiltFactor, bool kNasal, bool kFrication>
struct wide_run {
  static constexpr bool kParallel = kNasal || kFrication;
  const synt_coef0 &k;
  int16_t *buffer;
  int32_t m;
  lanes even, odd;
  pair_lanes fric;
  source src;
  int32_t tilt;
  // The parallel branches' sums of the last samples, kept until the
  // cascade's output of the same sample comes out of lane 6.
  int32_t parallel[8] = {};

  SYNT_WIDE wide_run(const synt_coef0 &coef, const synt_gen0 &g, int16_t *out, int32_t count)
      : k(coef), buffer(out), m(count) {
    const synt_resonator *r = k.cascade;
    // Without the nasal branch lane 7 has no coefficients and stays silent.
    const synt_resonator n = kNasal ? k.nasal_res : synt_resonator{0, 0, 0};
    even.a = load4(r[0].a, r[2].a, r[4].a, r[6].a);
    even.m = load4(r[0].m, r[2].m, r[4].m, r[6].m);
    even.h = load4(r[0].h, r[2].h, r[4].h, r[6].h);
    odd.a = load4(r[1].a, r[3].a, r[5].a, n.a);
    odd.m = load4(r[1].m, r[3].m, r[5].m, n.m);
    odd.h = load4(r[1].h, r[3].h, r[5].h, n.h);
    // Precision Q of each lane: cascade 14, 11, 12, 14, 12, 13, 13; nasal 14.
    even.shift = load4(15 - 14, 15 - 12, 15 - 12, 15 - 13);
    odd.shift = load4(15 - 11, 15 - 14, 15 - 13, 15 - 14);
    even.lag = load4(0, 2, 4, 6);
    odd.lag = load4(1, 3, 5, 0);
    const synt_history *c = g.cascade;
    even.y1 = load4(c[0].y1, c[2].y1, c[4].y1, c[6].y1);
    even.y2 = load4(c[0].y2, c[2].y2, c[4].y2, c[6].y2);
    odd.y1 = load4(c[1].y1, c[3].y1, c[5].y1, g.nasal.y1);
    odd.y2 = load4(c[1].y2, c[3].y2, c[5].y2, g.nasal.y2);
    fric = pair_load(k, g);
    src = {g.pitch_counter, static_cast<uint32_t>(g.noise)};
    tilt = g.tilt;
  }

  // The parallel branches of step t: the nasal output of sample t (lane 7)
  // and the frication branch's first output go into sample t's place, its
  // second output (sample t - 1) into that sample's place, when their
  // samples lie in the run. Then the cascade's output for sample t - 6
  // (lane 6) plus the parallel branches' of the same sample.
  SYNT_WIDE int32_t sum(int32_t t, bool edge, __m256i even_out, __m256i odd_out, __m128i fric_out) {
    if constexpr (!kParallel) {
      return last_lane(even_out);
    } else {
      if (!edge || t < m) {
        int32_t here = kNasal ? last_lane(odd_out) : 0;
        if constexpr (kFrication) here = wrap32(int64_t{here} + _mm_cvtsi128_si32(fric_out));
        parallel[t & 7] = here;
      }
      if constexpr (kFrication) {
        if (!edge || (t >= 1 && t - 1 < m)) {
          const int32_t yb = _mm_extract_epi32(fric_out, 2);
          int32_t &before = parallel[(t - 1) & 7];
          before = wrap32(int64_t{before} + int64_t{yb >> 16} * k.fric_mix * 2 - yb);
        }
      }
      return wrap32(int64_t{last_lane(even_out)} + parallel[(t - kDepth) & 7]);
    }
  }

  // Step t inside the run, every lane on a sample of the run (6 <= t < m).
  SYNT_WIDE void inner_step(int32_t t) {
    int32_t cascade_in, nasal_in, fric_in;
    source_step<kFricationFactor, kNasal, kFrication>(k, src, &cascade_in, &nasal_in, &fric_in);
    const __m256i odd_out = lanes_step(odd, odd_input<kNasal>(even, nasal_in));
    const __m256i even_out = lanes_step(even, even_input(odd, cascade_in));
    lanes_advance(odd, odd_out);
    lanes_advance(even, even_out);
    __m128i fric_out = _mm_setzero_si128();
    if constexpr (kFrication) {
      fric_out = pair_step(fric, fric_in);
      pair_advance(fric, fric_out);
    }
    buffer[t - kDepth] = finish<kTiltFactor>(k, tilt, sum(t, false, even_out, odd_out, fric_out));
  }

  // Step t at the run's edges (t < 6 or t >= m): lanes outside the run wait.
  SYNT_WIDE void edge_step(int32_t t) {
    int32_t cascade_in = 0, nasal_in = 0, fric_in = 0;
    if (t < m) source_step<kFricationFactor, kNasal, kFrication>(k, src, &cascade_in, &nasal_in, &fric_in);
    const __m256i odd_out = lanes_step(odd, odd_input<kNasal>(even, nasal_in));
    const __m256i even_out = lanes_step(even, even_input(odd, cascade_in));
    lanes_advance_some(odd, odd_out, t, m);
    lanes_advance_some(even, even_out, t, m);
    __m128i fric_out = _mm_setzero_si128();
    if constexpr (kFrication) {
      fric_out = pair_step(fric, fric_in);
      pair_advance_some(fric, fric_out, t, m);
    }
    const int32_t total = sum(t, true, even_out, odd_out, fric_out);
    if (t >= kDepth) buffer[t - kDepth] = finish<kTiltFactor>(k, tilt, total);
  }

  SYNT_WIDE void run() {
    int32_t t = 0;
    for (; t < kDepth; ++t) edge_step(t);
    for (; t < m; ++t) inner_step(t);
    for (; t < m + kDepth; ++t) edge_step(t);
  }

  SYNT_WIDE void store(synt_gen0 &g) const {
    alignas(32) int64_t e1[4], e2[4], o1[4], o2[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(e1), even.y1);
    _mm256_store_si256(reinterpret_cast<__m256i *>(e2), even.y2);
    _mm256_store_si256(reinterpret_cast<__m256i *>(o1), odd.y1);
    _mm256_store_si256(reinterpret_cast<__m256i *>(o2), odd.y2);
    for (int32_t j = 0; j < 4; ++j) {
      g.cascade[2 * j] = {static_cast<int32_t>(e2[j]), static_cast<int32_t>(e1[j])};
      if (j < 3) g.cascade[2 * j + 1] = {static_cast<int32_t>(o2[j]), static_cast<int32_t>(o1[j])};
    }
    g.nasal = {static_cast<int32_t>(o2[3]), static_cast<int32_t>(o1[3])};
    store_rest(g, fric, src, tilt);
  }
};

template <int32_t kFricationFactor, int32_t kTiltFactor, bool kNasal, bool kFrication>
SYNT_WIDE void run_wide(const synt_coef0 &k, synt_gen0 &g, int16_t *buffer, int32_t m) {
  wide_run<kFricationFactor, kTiltFactor, kNasal, kFrication> r(k, g, buffer, m);
  r.run();
  r.store(g);
}
// The frication branch's sum of sample t - 1: the first lane's output of
// step t - 1 and the second lane's of step t.
SYNT_WIDE inline int32_t fricative_sum(const synt_coef0 &k, int32_t ya, __m128i out) {
  const int32_t yb = _mm_extract_epi32(out, 2);
  return wrap32(int64_t{ya} + int64_t{yb >> 16} * k.fric_mix * 2 - yb);
}

// A run with the frication branch alone (a voiceless fricative): its pair
// of lanes, the second a sample behind the first, so a run takes m + 1 steps.
template <int32_t kFricationFactor, int32_t kTiltFactor>
SYNT_WIDE void run_fricative(const synt_coef0 &k, synt_gen0 &g, int16_t *buffer, int32_t m) {
  if (m <= 0) return;
  pair_lanes fric = pair_load(k, g);
  source src{g.pitch_counter, static_cast<uint32_t>(g.noise)};
  int32_t tilt = g.tilt;
  int32_t cascade_in, nasal_in, fric_in;
  source_step<kFricationFactor, false, true>(k, src, &cascade_in, &nasal_in, &fric_in);
  __m128i out = pair_step(fric, fric_in);
  pair_advance_some(fric, out, 0, m);  // step 0: the second lane waits
  int32_t ya = _mm_cvtsi128_si32(out);
  for (int32_t t = 1; t < m; ++t) {
    source_step<kFricationFactor, false, true>(k, src, &cascade_in, &nasal_in, &fric_in);
    out = pair_step(fric, fric_in);
    pair_advance(fric, out);
    buffer[t - 1] = finish<kTiltFactor>(k, tilt, fricative_sum(k, ya, out));
    ya = _mm_cvtsi128_si32(out);
  }
  out = pair_step(fric, 0);
  pair_advance_some(fric, out, m, m);  // step m: the first lane waits
  buffer[m - 1] = finish<kTiltFactor>(k, tilt, fricative_sum(k, ya, out));
  store_rest(g, fric, src, tilt);
}
}  // namespace

bool synt_wide_available() { return __builtin_cpu_supports("avx2"); }

synt_run0_fn synt_wide_run0(bool rate_16k, bool cascade, bool nasal, bool frication) {
  if (!cascade) {
    if (nasal || !frication) return nullptr;
    return rate_16k ? run_fricative<2, 3> : run_fricative<4, 4>;
  }
  static constexpr synt_run0_fn kRuns[8] = {
      run_wide<4, 4, false, false>, run_wide<4, 4, false, true>,  run_wide<4, 4, true, false>,
      run_wide<4, 4, true, true>,   run_wide<2, 3, false, false>, run_wide<2, 3, false, true>,
      run_wide<2, 3, true, false>,  run_wide<2, 3, true, true>,
  };
  return kRuns[(rate_16k ? 4 : 0) | (nasal ? 2 : 0) | (frication ? 1 : 0)];
}
#else
bool synt_wide_available() { return false; }

synt_run0_fn synt_wide_run0(bool, bool, bool, bool) { return nullptr; }
#endif
