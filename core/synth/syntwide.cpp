// The type-0 generator in eight 32-bit lanes (AVX2), for processors that
// have them: the same integer arithmetic as syntgen.cpp, so the same samples
// bit for bit, with the seven cascade resonators and the nasal resonator
// stepped together.
//
// The cascade is a chain: resonator k takes resonator k-1's output of the
// same sample. The lanes therefore run as a wavefront: in step t, lane k
// (k < 7) works on sample t-k and takes lane k-1's output of the step
// before; lane 7, the nasal resonator, works on sample t. A run of m
// samples takes m + 6 steps; in the first and the last six some lanes wait,
// so that every history holds its sample-by-sample value at the run's end.
//
// Each resonator step needs Q(c, y) = (c * y) >> 31 only modulo 2^32 (the
// sum is shifted left and wrapped to 32 bits), that is bits 31..62 of the
// 64-bit product: for the even lanes a logical shift right by 31 leaves
// them in the low half of each 64-bit product, for the odd lanes a shift
// left by 1 leaves them in the high half, and one blend joins the two.
// 32-bit sums wrap like the scalar code's 64-bit sums truncated to 32 bits.
#include "syntstate.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#define SYNT_WIDE __attribute__((target("avx2")))

namespace {
constexpr int32_t kLanes = 8;
constexpr int32_t kNasalLane = 7;
constexpr int32_t kDepth = 6;  // the cascade's last lane lags the first by six samples
// Lane k's sample lags the step by this many samples.
constexpr int32_t kLag[kLanes] = {0, 1, 2, 3, 4, 5, 6, 0};
// Left shift 15 - Q of each lane's precision Q (cascade 14, 11, 12, 14, 12, 13, 13; nasal 14).
constexpr int32_t kShift[kLanes] = {1, 4, 3, 1, 3, 2, 2, 1};

int32_t wrap32(int64_t v) { return static_cast<int32_t>(v); }

// The coefficients of all lanes, each also moved into the low halves of the
// 64-bit elements for the odd lanes' products.
struct lanes_coef {
  __m256i a, a_odd, m, m_odd, h, h_odd, shift, lag, next;
};

// Lanes' histories: y1 and y2, each with its odd-lane copy.
struct lanes_state {
  __m256i y1, y1_odd, y2, y2_odd;
};

// Bits 31..62 of the products of even lanes (low halves) and odd lanes (high
// halves), summed as a + m + 2 h, joined and shifted: one resonator step of
// every lane, given each lane's input.
SYNT_WIDE inline __m256i lanes_step(const lanes_coef &c, const lanes_state &s, __m256i in) {
  const __m256i in_odd = _mm256_srli_epi64(in, 32);
  const __m256i he = _mm256_srli_epi64(_mm256_mul_epi32(c.h, s.y1), 31);
  const __m256i ho = _mm256_slli_epi64(_mm256_mul_epi32(c.h_odd, s.y1_odd), 1);
  const __m256i me = _mm256_srli_epi64(_mm256_mul_epi32(c.m, s.y2), 31);
  const __m256i mo = _mm256_slli_epi64(_mm256_mul_epi32(c.m_odd, s.y2_odd), 1);
  const __m256i ae = _mm256_srli_epi64(_mm256_mul_epi32(c.a, in), 31);
  const __m256i ao = _mm256_slli_epi64(_mm256_mul_epi32(c.a_odd, in_odd), 1);
  const __m256i even = _mm256_add_epi32(_mm256_add_epi32(me, _mm256_add_epi32(he, he)), ae);
  const __m256i odd = _mm256_add_epi32(_mm256_add_epi32(mo, _mm256_add_epi32(ho, ho)), ao);
  return _mm256_sllv_epi32(_mm256_blend_epi32(even, odd, 0xAA), c.shift);
}

// Lane k's input: lane k-1's last output, the new cascade input in lane 0 and
// the nasal input in lane 7.
SYNT_WIDE inline __m256i lanes_input(const lanes_coef &c, const lanes_state &s, int32_t cascade_in, int32_t nasal_in) {
  const __m256i moved = _mm256_permutevar8x32_epi32(s.y1, c.next);
  const auto pair = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(nasal_in)) << 32) |
                                         static_cast<uint32_t>(cascade_in));
  return _mm256_blend_epi32(moved, _mm256_set1_epi64x(pair), 0x81);
}

SYNT_WIDE inline void lanes_advance(lanes_state &s, __m256i out) {
  s.y2 = s.y1;
  s.y2_odd = s.y1_odd;
  s.y1 = out;
  s.y1_odd = _mm256_srli_epi64(out, 32);
}

// As lanes_advance, for the lanes whose sample of step t lies in the run
// (0 <= t - lag < m); the other lanes keep their histories.
SYNT_WIDE inline void lanes_advance_some(lanes_state &s, const lanes_coef &c, __m256i out, int32_t t, int32_t m) {
  const __m256i sample = _mm256_sub_epi32(_mm256_set1_epi32(t), c.lag);
  const __m256i on = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), sample),
                                         _mm256_cmpgt_epi32(_mm256_set1_epi32(m), sample));
  lanes_state n;
  n.y2 = _mm256_blendv_epi8(s.y2, s.y1, on);
  n.y1 = _mm256_blendv_epi8(s.y1, out, on);
  n.y2_odd = _mm256_srli_epi64(n.y2, 32);
  n.y1_odd = _mm256_srli_epi64(n.y1, 32);
  s = n;
}

SYNT_WIDE inline __m256i load_lanes(const int32_t (&v)[kLanes]) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(v));
}

// The scalar part of one sample: pulse and noise sources, the inputs of the
// cascade and the nasal lanes, and the frication branch's contribution.
struct source {
  int32_t counter;
  uint32_t noise_reg;
};

template <int32_t kFricationFactor, bool kNasal, bool kFrication>
SYNT_WIDE inline void source_step(const synt_coef0 &k, source &src, synt_history &fric2, synt_history &fric1,
                                  int32_t *cascade_in, int32_t *nasal_in, int32_t *parallel) {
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
  int32_t sum = 0;
  if constexpr (kFrication) {
    const int32_t x = wrap32(int64_t{noise} * k.frication * kFricationFactor) >> 4;
    const int32_t ya = synt_resonate<12>(k.fric2, fric2, x);
    const int32_t yb = synt_resonate<12>(k.fric1, fric1, ya);
    sum = wrap32(int64_t{sum} + ya);
    sum = wrap32(int64_t{sum} + int64_t{yb >> 16} * k.fric_mix * 2 - yb);
  }
  *parallel = sum;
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
  const synt_coef0 &k;
  int16_t *buffer;
  int32_t m;
  lanes_coef c;
  lanes_state s;
  source src;
  synt_history fric2, fric1;
  int32_t tilt;
  // The parallel branches' sums of the last samples, kept until the
  // cascade's output of the same sample comes out of lane 6.
  int32_t parallel[8] = {};

  SYNT_WIDE wide_run(const synt_coef0 &coef, const synt_gen0 &g, int16_t *out, int32_t count)
      : k(coef), buffer(out), m(count) {
    int32_t a[kLanes], mm[kLanes], h[kLanes], y1[kLanes], y2[kLanes];
    for (int32_t r = 0; r < 7; ++r) {
      a[r] = k.cascade[r].a;
      mm[r] = k.cascade[r].m;
      h[r] = k.cascade[r].h;
      y1[r] = g.cascade[r].y1;
      y2[r] = g.cascade[r].y2;
    }
    // Without the nasal branch lane 7 has no coefficients and stays silent.
    a[kNasalLane] = kNasal ? k.nasal_res.a : 0;
    mm[kNasalLane] = kNasal ? k.nasal_res.m : 0;
    h[kNasalLane] = kNasal ? k.nasal_res.h : 0;
    y1[kNasalLane] = g.nasal.y1;
    y2[kNasalLane] = g.nasal.y2;
    static constexpr int32_t kNext[kLanes] = {7, 0, 1, 2, 3, 4, 5, 6};
    c.a = load_lanes(a);
    c.m = load_lanes(mm);
    c.h = load_lanes(h);
    c.a_odd = _mm256_srli_epi64(c.a, 32);
    c.m_odd = _mm256_srli_epi64(c.m, 32);
    c.h_odd = _mm256_srli_epi64(c.h, 32);
    c.shift = load_lanes(kShift);
    c.lag = load_lanes(kLag);
    c.next = load_lanes(kNext);
    s.y1 = load_lanes(y1);
    s.y2 = load_lanes(y2);
    s.y1_odd = _mm256_srli_epi64(s.y1, 32);
    s.y2_odd = _mm256_srli_epi64(s.y2, 32);
    src = {g.pitch_counter, static_cast<uint32_t>(g.noise)};
    fric2 = g.fric2;
    fric1 = g.fric1;
    tilt = g.tilt;
  }

  // Step t inside the run, every lane on a sample of the run (6 <= t < m).
  SYNT_WIDE void inner_step(int32_t t) {
    int32_t cascade_in, nasal_in, par;
    source_step<kFricationFactor, kNasal, kFrication>(k, src, fric2, fric1, &cascade_in, &nasal_in, &par);
    const __m256i out = lanes_step(c, s, lanes_input(c, s, cascade_in, nasal_in));
    lanes_advance(s, out);
    const __m128i high = _mm256_extracti128_si256(out, 1);
    parallel[t & 7] = wrap32(int64_t{par} + _mm_extract_epi32(high, 3));
    const int32_t i = t - kDepth;
    buffer[i] = finish<kTiltFactor>(k, tilt, wrap32(int64_t{_mm_extract_epi32(high, 2)} + parallel[i & 7]));
  }

  // Step t at the run's edges (t < 6 or t >= m): lanes outside the run wait.
  SYNT_WIDE void edge_step(int32_t t) {
    int32_t cascade_in = 0, nasal_in = 0;
    if (t < m)
      source_step<kFricationFactor, kNasal, kFrication>(k, src, fric2, fric1, &cascade_in, &nasal_in, &parallel[t & 7]);
    const __m256i out = lanes_step(c, s, lanes_input(c, s, cascade_in, nasal_in));
    lanes_advance_some(s, c, out, t, m);
    const __m128i high = _mm256_extracti128_si256(out, 1);
    if (t < m) parallel[t & 7] = wrap32(int64_t{parallel[t & 7]} + _mm_extract_epi32(high, 3));
    if (t >= kDepth) {
      const int32_t i = t - kDepth;
      buffer[i] = finish<kTiltFactor>(k, tilt, wrap32(int64_t{_mm_extract_epi32(high, 2)} + parallel[i & 7]));
    }
  }

  SYNT_WIDE void run() {
    int32_t t = 0;
    for (; t < kDepth; ++t) edge_step(t);
    for (; t < m; ++t) inner_step(t);
    for (; t < m + kDepth; ++t) edge_step(t);
  }

  SYNT_WIDE void store(synt_gen0 &g) const {
    int32_t y1[kLanes], y2[kLanes];
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(y1), s.y1);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(y2), s.y2);
    for (int32_t r = 0; r < 7; ++r) g.cascade[r] = {y2[r], y1[r]};
    g.nasal = {y2[kNasalLane], y1[kNasalLane]};
    g.fric2 = fric2;
    g.fric1 = fric1;
    g.pitch_counter = src.counter;
    g.noise = static_cast<int32_t>(src.noise_reg);
    g.tilt = tilt;
  }
};

template <int32_t kFricationFactor, int32_t kTiltFactor, bool kNasal, bool kFrication>
SYNT_WIDE void run_wide(const synt_coef0 &k, synt_gen0 &g, int16_t *buffer, int32_t m) {
  wide_run<kFricationFactor, kTiltFactor, kNasal, kFrication> r(k, g, buffer, m);
  r.run();
  r.store(g);
}
}  // namespace

bool synt_wide_available() { return __builtin_cpu_supports("avx2"); }

synt_run0_fn synt_wide_run0(bool rate_16k, bool nasal, bool frication) {
  static constexpr synt_run0_fn kRuns[8] = {
      run_wide<4, 4, false, false>, run_wide<4, 4, false, true>,  run_wide<4, 4, true, false>,
      run_wide<4, 4, true, true>,   run_wide<2, 3, false, false>, run_wide<2, 3, false, true>,
      run_wide<2, 3, true, false>,  run_wide<2, 3, true, true>,
  };
  return kRuns[(rate_16k ? 4 : 0) | (nasal ? 2 : 0) | (frication ? 1 : 0)];
}
#else
bool synt_wide_available() { return false; }

synt_run0_fn synt_wide_run0(bool, bool, bool) { return nullptr; }
#endif
