// Parameter tracks and smoothing: the frame producer of the output stage.
#include "opsmooth.h"

#include <initializer_list>
#include <iterator>

#include "opstart.h"
#include "synt_units.h"
#include "ttsctx.h"

const int16_t ops_cosine_table[129] = {
    0,     4,     19,    44,    79,    123,   177,   241,   315,   398,   491,   593,   705,   827,   958,
    1098,  1247,  1406,  1573,  1749,  1935,  2129,  2331,  2542,  2761,  2989,  3224,  3468,  3719,  3978,
    4244,  4518,  4799,  5087,  5381,  5683,  5990,  6304,  6624,  6950,  7282,  7619,  7961,  8308,  8661,
    9018,  9379,  9745,  10114, 10488, 10864, 11245, 11628, 12014, 12403, 12794, 13188, 13583, 13980, 14378,
    14778, 15179, 15580, 15982, 16384, 16786, 17188, 17589, 17990, 18389, 18788, 19185, 19580, 19973, 20364,
    20753, 21139, 21523, 21903, 22280, 22653, 23023, 23388, 23750, 24107, 24459, 24806, 25149, 25486, 25817,
    26143, 26463, 26777, 27085, 27386, 27680, 27968, 28249, 28523, 28789, 29048, 29299, 29543, 29778, 30006,
    30225, 30436, 30638, 30832, 31017, 31194, 31361, 31519, 31669, 31809, 31940, 32061, 32173, 32276, 32368,
    32452, 32525, 32589, 32643, 32688, 32722, 32747, 32762, 32767,
};

// Entry k is 128 / k, so a stepped segment takes about k frames whatever its
// size; entry 0 doubles the segment's step, entry 65 never moves.
const int16_t ops_rate_table[66] = {
    256, 128, 64, 42, 32, 25, 21, 18, 16, 14, 12, 11, 10, 9, 9, 8, 8, 7, 7, 6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4, 3,
    3,   3,   3,  3,  3,  3,  3,  3,  3,  3,  2,  2,  2,  2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0,
};

namespace {

// Frame values per index and index counts of the synthesizer's units.
constexpr int32_t kFreqValue = synt_units::freq_value_per_index;
constexpr int32_t kBandValue = synt_units::bandwidth_value_per_index;
constexpr int32_t kGainValue = synt_units::gain_value_per_index;
constexpr int32_t kFreqs = static_cast<int32_t>(std::size(synt_units::freq_scale));
constexpr int32_t kBands = static_cast<int32_t>(std::size(synt_units::bandwidth_steps));

constexpr int32_t kPitches = static_cast<int32_t>(std::size(synt_units::pitch_table));

constexpr uint16_t kNoSymbol = 0x2020;  // two spaces: no element begins

int16_t w16(int32_t x) { return static_cast<int16_t>(x); }
int32_t clamp(int32_t x, int32_t lo, int32_t hi) { return x < lo ? lo : x > hi ? hi : x; }
uint16_t swap_bytes(uint16_t x) { return static_cast<uint16_t>(x << 8 | x >> 8); }

// The element after e on the output list, or null at its end (an end node
// links to itself, so an element off the list cannot walk on for ever).
phoneme_element *next_in_output(tts_context *ctx, const phoneme_element *e) {
  phoneme_element *n = e->next;
  if (!n || n == &ctx->output.tail || n == n->next) return nullptr;
  return n;
}

// The data word under the track's cursor (own, else default).
bool cursor_word(const op_track &t, bool own, uint16_t *word) {
  return own ? op_own_word(&t.own, word) : op_def_word(t.def, t.def_end, word);
}

int32_t current(const op_track &t) { return t.target - t.remain; }
int32_t time_of(uint16_t word) { return static_cast<int8_t>(word >> 8); }

// --- Stores: turn a transition's value into the parameter's frame entry ---------

struct Param {
  op_state &op;
  op_track &t;
  int32_t i;     // parameter number
  int32_t code;  // transition type code
  int32_t v;     // applied voice value
  int32_t base;  // base value
  int16_t &frame() { return op.frame.word[i]; }
};

void store1(Param &p, int32_t u) {
  const int32_t y = u / kFreqValue + w16(p.v + p.base);
  p.frame() = w16(clamp(y, 0, kFreqs - 1));
}

void store2(Param &p, int32_t u) {
  const int32_t y = (p.v + u) / 16;
  p.frame() = w16(y < 0 ? 0 : y);
}

void store3(Param &p, int32_t u) {
  const int32_t y = w16(u / kBandValue + p.v);
  p.frame() = w16(clamp(y, 0, kBands - 1));
}

void store4_link(tts_context *ctx, Param &p, int32_t u) {
  const int32_t j = op_link_target(ctx, p.base);
  if (j >= 0) p.op.base[j] = w16(p.v + u - 100);
}

void store5(Param &p, int32_t u) {
  const int32_t y = w16(u + p.v);
  p.frame() = w16(y < 0 ? 0 : clamp(y / kGainValue, 0, synt_units::gain_indices - 1));
}

void store6(Param &p, int32_t out) {
  if (out == 0) {
    p.frame() = 0;
    return;
  }
  const int32_t y = w16(out + p.v);
  p.frame() = w16(y <= 0 ? 0 : clamp(y, 0, 31));
}

void store7(Param &p) {
  const int32_t out = current(p.t);
  if (out == 0) {
    p.frame() = 0;
    return;
  }
  const int32_t y = w16(p.v + out);
  p.frame() = w16(y < 0 ? 0 : clamp(y, 0, 31));
}

void store_pitch(Param &p, int32_t x) {
  const int32_t y = (p.v * (x - 100)) / 64 + p.base + 100;
  p.frame() = w16(clamp(y / 2, 15, 255));
}

// --- Transitions ------------------------------------------------------------

// Glide: a velocity that builds up towards the target and decays when the
// target turns back; returns the new current value, at least 0.
int32_t glide(Param &p) {
  op_track &t = p.t;
  const int32_t d = t.remain;
  int32_t vel = t.vel;
  const int32_t mag = vel < 0 ? -vel : vel;
  vel = ((vel < 0) != (d < 0)) ? mag / 256 : mag;
  if (vel > 127)
    vel = 127;
  else if (vel == 0)
    vel = 16;
  // s is a 32-bit value; the product wraps only for rates far beyond any
  // that a rule image gives a glide.
  int32_t s = static_cast<int32_t>(static_cast<int64_t>((p.op.rate[p.i] * vel) / 16) * d);
  s = s >= 0 ? s + 2048 : s - 2048;
  t.vel = w16(s / 128);
  t.remain = w16(d - s / 2048);
  if (t.remain == 0) t.vel = 0;
  const int32_t u = current(t);
  return u < 0 ? 0 : u;
}

// Geometric: each frame covers a fixed share of the remaining difference.
int32_t geometric(Param &p, bool frame_code) {
  op_track &t = p.t;
  if (frame_code && current(t) == 0) p.op.frame.word[0] = 3;
  const int32_t n = (p.op.rate[p.i] * (t.remain + 1)) / 128;
  int32_t out;
  if (t.target - n >= 0) {
    t.remain = w16(n);
    out = t.target - n;
  } else {
    t.remain = w16(t.target - n);
    out = 0;
  }
  if (t.remain == 0) out = t.target;
  return out;
}

// Stepped: equal steps of the segment difference, the rate naming the
// number of frames through the rate table.
int32_t stepped(Param &p, bool frame_code) {
  op_track &t = p.t;
  if (frame_code && current(t) == 0) p.op.frame.word[0] = 3;
  if (t.segment == 0) {
    t.remain = 0;
  } else {
    const int32_t k = clamp(p.op.rate[p.i], 0, 65);
    int32_t step = ops_rate_table[k] * t.segment / 128;
    int32_t r = t.remain;
    if (t.segment > 0) {
      if (step == 0) step = 1;
      r -= step;
      if (r < 0) r = 0;
    } else {
      if (step == 0) step = -1;
      r -= step;
      if (r > 0) r = 0;
    }
    t.remain = w16(r);
  }
  return current(t);
}

// The value of the next target point, for transitions that look ahead.
bool next_point(const op_track &t, int32_t *value) {
  uint16_t word;
  if (t.words <= 0 || !cursor_word(t, t.own.pos != nullptr, &word)) return false;
  *value = word & 0xFF;
  return true;
}

// Transition frames of a new segment: the frames to the next point, at
// least 1 so that the phase stays inside the cosine table.
int16_t segment_frames(const op_track &t) { return t.next < 1 ? 1 : t.next; }

// Cosine: a raised-cosine path from the target reached to the next one.
void cosine(Param &p) {
  op_track &t = p.t;
  int32_t x;
  int32_t next;
  t.trans = w16(t.trans - 1);
  if (t.trans > 0) {
    t.vel = w16(t.vel + t.step);
    x = w16(t.target + (ops_cosine_table[clamp(t.vel / 128, 0, 128)] * t.delta) / 32512);
  } else if (!next_point(t, &next)) {
    t.remain = 256;  // no further point: the target holds
    x = t.target;
  } else {
    t.trans = segment_frames(t);
    t.remain = 256;  // stays active, so the path runs in every frame
    t.vel = 0;
    t.delta = w16(next - t.target);
    t.step = w16(16384 / t.trans);
    x = t.target;  // the path starts at the cosine's 0
  }
  // A fall from 255 to 0 overshoots to -1: the pitch table holds 0 to 259.
  if (p.code == 128) x = ops_pitch_table[clamp(x, 0, kPitches - 1)];
  store_pitch(p, x);
}

// Linear: a straight path in 1/128 units from the target reached to the next.
void linear(Param &p) {
  op_track &t = p.t;
  int32_t next;
  t.trans = w16(t.trans - 1);
  if (t.trans > 0) {
    t.vel = w16(t.vel + t.step);
  } else {
    t.vel = w16(t.target * 128);
    t.remain = 256;
    if (next_point(t, &next)) {
      t.trans = segment_frames(t);
      t.step = w16(w16((next - t.target) * 128) / t.trans);
    }
  }
  store_pitch(p, t.vel / 128);
}

void set_rates(op_state &op, std::initializer_list<int32_t> which, int32_t value) {
  for (int32_t k : which) op.rate[k] = w16(value);
}

// Set types 24-26: the rates of the parameters at and below the link target.
void set_linked(tts_context *ctx, Param &p, int32_t stride, int32_t count, bool segments) {
  const int32_t j = op_link_target(ctx, p.base);
  if (j < 0) return;
  for (int32_t m = 0; m < count; ++m) {
    const int32_t k = j - m * stride;
    if (k < 0) break;
    p.op.rate[k] = p.t.target;
    if (segments) p.op.track[k].segment = p.op.track[k].remain;
  }
}

int32_t scaled(const Param &p) { return p.v * p.t.target / 64; }

void transition(tts_context *ctx, int32_t i) {
  op_state &op = ctx->op;
  Param p{op, op.track[i], i, op.type[i], op.applied[i], op.base[i]};
  op_track &t = p.t;
  switch (p.code / 4) {
    case 1:
      t.remain = 0;
      set_rates(op, {21, 22, 23, 24}, w16(p.v + t.target));
      break;
    case 2:
      t.remain = 0;
      set_rates(op, {7, 9, 11, 13}, w16(p.v + t.target));
      break;
    case 3:
      t.remain = 0;
      set_rates(op, {5}, w16(p.v + t.target));
      break;
    case 4:
    case 5:
      store1(p, glide(p));
      break;
    case 6:
      store2(p, glide(p));
      break;
    case 7:
      store5(p, glide(p));
      break;
    case 8:
      store6(p, geometric(p, true));
      break;
    case 9:
      store6(p, geometric(p, false));
      break;
    case 10:
      store3(p, glide(p));
      break;
    case 11:
      cosine(p);
      break;
    case 12:
      linear(p);
      break;
    case 13: {
      t.remain = 0;
      const int32_t x = scaled(p);
      set_rates(op, {21, 22, 23, 24}, x <= 0 ? 0 : x > 240 ? 240 : x);
      break;
    }
    case 14:
    case 15: {
      t.remain = 0;
      const int32_t x = scaled(p);
      const int32_t r = x <= 0 ? 4 : x > 255 ? 255 : x;
      if (p.code / 4 == 14)
        set_rates(op, {7, 9, 11, 13}, r);
      else
        set_rates(op, {5}, r);
      break;
    }
    case 16:
      store4_link(ctx, p, glide(p));
      break;
    case 18:
    case 19:
      store1(p, stepped(p, false));
      break;
    case 20:
      store3(p, stepped(p, false));
      break;
    case 21:
      store4_link(ctx, p, stepped(p, false));
      break;
    case 22:
      stepped(p, true);
      store7(p);
      break;
    case 23:
      stepped(p, false);
      store7(p);
      break;
    case 24:
      t.remain = 0;
      set_linked(ctx, p, 1, 4, false);
      break;
    case 25:
      t.remain = 0;
      set_linked(ctx, p, 1, 1, true);
      break;
    case 26:
      t.remain = 0;
      set_linked(ctx, p, 2, 4, true);
      break;
    case 28:
      store5(p, stepped(p, false));
      break;
    case 32:
      cosine(p);
      break;
    default:
      break;  // 0, 17, 27, 29-31 and codes above 131 do nothing
  }
}

// Aspiration mixes breath noise into the voiced and nasal amplitudes:
// both are lowered by the aspiration value, and the aspiration amplitude
// rises to follow them.
void mix_aspiration(op_state &op) {
  const int32_t a = op.applied[0];
  if (a == 0) return;
  int16_t *f = op.frame.word;
  const int32_t a0 = current(op.track[24]);
  const int32_t an = current(op.track[23]);
  int32_t ah = current(op.track[22]);
  f[24] = w16(a0);
  if (a0 != 0) {
    f[24] = w16(a0 - a < 0 ? 0 : a0 - a);
    if (a0 + a - 12 > ah) ah = a0 + a - 12;
  }
  f[23] = w16(an);
  if (an != 0) {
    f[23] = w16(an - a < 0 ? 0 : an - a);
    if (an + a - 12 > ah) ah = an + a - 12;
  }
  f[22] = w16(ah > 31 ? 31 : ah);
}

}  // namespace

bool ops_next_target(tts_context *ctx, int32_t i) {
  op_track &t = ctx->op.track[i];
  phoneme_element *e = t.element ? next_in_output(ctx, t.element) : nullptr;
  for (; e; e = next_in_output(ctx, e)) {
    t.element = e;
    int32_t time;
    op_cursor c;
    op_own_begin(e, &c);
    if (op_find_target(&c, i) && op_take_own(&t, c, &time)) {
      t.next = w16(t.next + time);
      return true;
    }
    const uint8_t *pos, *end;
    op_def_begin(ctx, e, &pos, &end);
    if (op_find_default(&pos, end, i) && op_take_default(&t, pos, end, &time)) {
      t.next = w16(t.next + time);
      return true;
    }
    t.next = w16(t.next + e->duration);
  }
  t.element = nullptr;
  return false;
}

void ops_step_tracks(tts_context *ctx) {
  const int32_t n = op_count(ctx);
  for (int32_t i = 1; i < n; ++i) {
    op_track &t = ctx->op.track[i];
    t.next = w16(t.next - 1);
    if (!t.element) continue;
    if (t.words <= 0 && !ops_next_target(ctx, i)) continue;
    while (t.next <= 0) {
      // Reach the target point under the cursor.
      const bool own = t.own.pos != nullptr;
      const int32_t cur = current(t);
      uint16_t word;
      int32_t time = 0;
      if (cursor_word(t, own, &word)) {
        if (own)
          op_own_skip(&t.own, 2);
        else
          t.def += 2;
        t.target = w16(word & 0xFF);
        time = time_of(word);
        t.remain = w16(t.target - cur);
        t.segment = t.remain;
        t.words = w16(t.words - 1);
      } else {
        t.words = 0;  // the entry's words run past its area: it is used up
      }
      uint16_t ahead;
      if (t.words > 0 && cursor_word(t, own, &ahead)) {
        t.next = w16(t.next + time_of(ahead) - time);
        continue;
      }
      t.words = 0;
      t.next = w16(t.next + t.element->duration - time);
      if (!ops_next_target(ctx, i)) break;
    }
  }
}

void ops_smooth(tts_context *ctx) {
  ctx->op.frame.word[0] = 2;
  const int32_t n = op_count(ctx);
  for (int32_t i = 1; i < n; ++i)
    if (ctx->op.track[i].remain != 0) transition(ctx, i);
}

synt_frame *ops_next_frame(tts_context *ctx) {
  if (!ctx->output_running) return nullptr;
  if (ctx->frames_left == 0) {
    ctx->output_running = 0;
    return nullptr;
  }
  ctx->frames_left = w16(ctx->frames_left - 1);
  op_state &op = ctx->op;
  int16_t *f = op.frame.word;
  const int32_t n = op_count(ctx);

  if (ctx->levels_changed) {
    // Every parameter becomes active, so the next transitions apply the new
    // voice values; the current values do not change.
    ctx->levels_changed = 0;
    for (int32_t k = 0; k < n; ++k) op.applied[k] = ctx->voice_values[k];
    for (int32_t k = 6; k <= 16; k += 2) f[k] = op.applied[k];
    for (int32_t k = 0; k < n; ++k) {
      op.track[k].target = w16(op.track[k].target - 1);
      op.track[k].remain = w16(op.track[k].remain - 1);
    }
  }

  if (ctx->frame_prefix) {
    f[3] = op.saved[0];
    f[4] = op.saved[1];
  } else {
    f[4] = op.saved[0];
  }

  uint16_t symbol = kNoSymbol;
  op_track &t0 = op.track[OP_PARAM_DURATION];
  if (phoneme_element *e = t0.element; e && t0.next == e->duration) {
    if (ctx->mark_char) op_mark(ctx, e);
    if (ctx->output_flags & 0x2) tpe_to_string(ctx, e, e->next, nullptr, 0);
    if (ctx->phoneme_table) symbol = op_symbol_key(ctx, e);
  }
  t0.next = w16(t0.next - 1);
  if (t0.next <= 0 && t0.element) {
    t0.element = next_in_output(ctx, t0.element);
    if (t0.element) t0.next = t0.element->duration;
  }

  ops_step_tracks(ctx);
  ops_smooth(ctx);
  mix_aspiration(op);

  if (ctx->frame_prefix) {
    op.saved[0] = f[3];
    op.saved[1] = f[4];
    op.frame_counter = w16(op.frame_counter + 1);
    f[3] = static_cast<int16_t>(swap_bytes(static_cast<uint16_t>(op.frame_counter)));
    f[4] = static_cast<int16_t>(swap_bytes(symbol));
    return reinterpret_cast<synt_frame *>(f + 3);
  }
  op.saved[0] = f[4];
  f[4] = f[0];
  return reinterpret_cast<synt_frame *>(f + 4);
}
