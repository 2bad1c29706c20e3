// Output reset, utterance start, target-entry reading and marker reports.
#include "opstart.h"

#include <cstring>

#include "opsmooth.h"
#include "ttsctx.h"

namespace {

constexpr int16_t kDefaultDuration = 10;
constexpr int32_t kRecordEntries = 12;  // default entries start after words 0-5

int32_t clamp_used(int32_t used, int32_t capacity) { return used < 0 ? 0 : used > capacity ? capacity : used; }

uint16_t rd16(const uint8_t *p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Key of an entry header as the entry orders compare it: key * 256, signed.
int16_t order_of(uint16_t header) { return static_cast<int16_t>(header & 0xFF00); }
int16_t order_of_key(int32_t key) { return static_cast<int16_t>(key << 8); }
// Data bytes after a header (bit 0 of the low byte is not part of the length).
int32_t data_bytes(uint16_t header) { return header & 0xFE; }

// The first data word of the own entry whose header is at `at`.
bool own_first_word(op_cursor at, uint16_t *word) {
  op_own_skip(&at, 2);
  return op_own_word(&at, word);
}

bool def_first_word(const uint8_t *at, const uint8_t *end, uint16_t *word) {
  return end - at >= 4 && op_def_word(at + 2, end, word);
}

}  // namespace

uint16_t op_symbol_key(const tts_context *ctx, const phoneme_element *e) {
  return rd16(ctx->phoneme_table + e->code + 2);
}

int32_t op_count(const tts_context *ctx) {
  const int32_t n = ctx->param_count;
  return n < 0 ? 0 : n > OP_MAX_PARAMS ? OP_MAX_PARAMS : n;
}

void op_load_params(tts_context *ctx) {
  if (!ctx->param_type || !ctx->param_rate || !ctx->param_base) return;
  const int32_t n = op_count(ctx);
  op_state &op = ctx->op;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t k = n - i;  // the image stores the parameters in reverse order
    op.type[i] = ctx->param_type[k];
    op.rate[i] = op.type[i] < 72 ? static_cast<int16_t>(ctx->param_rate[k] * 16) : ctx->param_rate[k];
    op.base[i] = ctx->param_base[k];
  }
}

void op_drop_output(tts_context *ctx) {
  if (ctx->pool)
    tpe_release(ctx, ctx->output.head.next, &ctx->output.tail);
  else
    tpe_list_clear(ctx->output);
}

int32_t op_link_target(const tts_context *ctx, int32_t base) {
  const int32_t j = op_count(ctx) - base / 2;
  return j >= 0 && j < OP_MAX_PARAMS ? j : -1;
}

// --- Own entries ---------------------------------------------------------------

void op_own_begin(const phoneme_element *e, op_cursor *c) {
  c->pos = e->attrs;
  c->end = e->attrs + clamp_used(e->attr_used, TPE_INLINE_ATTR_BYTES);
  c->next = e->cont;
  op_own_skip(c, 0);
}

void op_own_skip(op_cursor *c, int32_t bytes) {
  if (!c->pos) return;
  int32_t n = bytes;
  // Reaching the end of an area moves on to the next block's data plus the
  // overshoot; empty blocks are passed over the same way.
  while (n >= c->end - c->pos) {
    n -= static_cast<int32_t>(c->end - c->pos);
    const phoneme_element *b = c->next;
    if (!b) {
      *c = op_cursor{};
      return;
    }
    c->pos = b->block.data;
    c->end = b->block.data + clamp_used(b->block.used, TPE_BLOCK_ATTR_BYTES);
    c->next = b->next;
  }
  c->pos += n;
}

bool op_own_word(const op_cursor *c, uint16_t *word) {
  if (!c->pos) return false;
  uint8_t bytes[2] = {c->pos[0], 0};
  if (c->end - c->pos >= 2) {
    bytes[1] = c->pos[1];
  } else {
    op_cursor second = *c;
    op_own_skip(&second, 1);
    if (!second.pos) return false;
    bytes[1] = second.pos[0];
  }
  std::memcpy(word, bytes, 2);
  return true;
}

bool op_find_target(op_cursor *c, int32_t key) {
  while (c->pos) {
    uint16_t header;
    if (!op_own_word(c, &header)) {
      *c = op_cursor{};
      return false;
    }
    if ((header >> 8) == key) return true;
    if (order_of(header) < order_of_key(key)) return false;
    op_own_skip(c, 2 + data_bytes(header));
  }
  return false;
}

// --- Default entries -------------------------------------------------------------

void op_def_begin(const tts_context *ctx, const phoneme_element *e, const uint8_t **pos, const uint8_t **end) {
  *pos = *end = nullptr;
  if (!ctx->phoneme_table) return;
  const uint8_t *rec = ctx->phoneme_table + e->code;
  const uint16_t len = rd16(rec);
  if (len <= kRecordEntries) return;
  *pos = rec + kRecordEntries;
  *end = rec + len;
}

bool op_def_word(const uint8_t *pos, const uint8_t *end, uint16_t *word) {
  if (!pos || end - pos < 2) return false;
  *word = rd16(pos);
  return true;
}

bool op_find_default(const uint8_t **pos, const uint8_t *end, int32_t key) {
  while (*pos) {
    uint16_t header;
    if (!op_def_word(*pos, end, &header)) {
      *pos = nullptr;
      return false;
    }
    if ((header >> 8) == key) return true;
    if (order_of(header) > order_of_key(key)) return false;
    const int32_t skip = 2 + data_bytes(header);
    *pos = skip < end - *pos ? *pos + skip : nullptr;
  }
  return false;
}

// --- Taking an entry -----------------------------------------------------------------

bool op_take_own(op_track *t, const op_cursor &at, int32_t *time) {
  uint16_t header, first;
  if (!op_own_word(&at, &header) || !own_first_word(at, &first)) return false;
  t->own = at;
  op_own_skip(&t->own, 2);
  t->words = static_cast<int16_t>((header & 0xFF) >> 1);
  *time = static_cast<int8_t>(first >> 8);
  return true;
}

bool op_take_default(op_track *t, const uint8_t *at, const uint8_t *end, int32_t *time) {
  uint16_t header, first;
  if (!op_def_word(at, end, &header) || !def_first_word(at, end, &first)) return false;
  t->own = op_cursor{};
  t->def = at + 2;
  t->def_end = end;
  t->words = static_cast<int16_t>((header & 0xFF) >> 1);
  *time = static_cast<int8_t>(first >> 8);
  return true;
}

int16_t op_duration(const tts_context *ctx, const phoneme_element *e) {
  uint16_t word;
  op_cursor c;
  op_own_begin(e, &c);
  if (op_find_target(&c, OP_PARAM_DURATION) && own_first_word(c, &word)) return word & 0xFF;
  const uint8_t *pos, *end;
  op_def_begin(ctx, e, &pos, &end);
  if (op_find_default(&pos, end, OP_PARAM_DURATION) && def_first_word(pos, end, &word)) return word & 0xFF;
  return kDefaultDuration;
}

// --- Reset and start -------------------------------------------------------------------

int16_t op_reset(tts_context *ctx) {
  ctx->utterance_status = 0;
  ctx->output_running = 0;
  ctx->frames_left = 0;
  ctx->op.frame_counter = 0;
  op_drop_output(ctx);
  op_load_params(ctx);
  ctx->out_marker_hi = 0;
  ctx->out_marker_lo = 0;
  return 0;
}

namespace {

// Sets up every track at the first element F: one descending search over F's
// own entries serves parameters count - 1 down to 0, one ascending search
// over its phoneme's defaults serves the parameters without an own entry;
// then each track still without a target follows the utterance to its first.
void setup_tracks(tts_context *ctx, phoneme_element *first) {
  op_state &op = ctx->op;
  const int32_t n = op_count(ctx);
  for (op_track &t : op.track) t.element = nullptr;
  for (int32_t k = 1; k < n; ++k) {
    op_track &t = op.track[k];
    t.target = t.remain = t.segment = t.vel = t.trans = 0;
  }

  bool own_found[OP_MAX_PARAMS] = {};
  op_cursor c;
  op_own_begin(first, &c);
  for (int32_t k = n - 1; k >= 1; --k) {
    op_track &t = op.track[k];
    op.frame.word[k] = 0;
    t.element = first;
    t.own = op_cursor{};
    int32_t time;
    if (op_find_target(&c, k) && op_take_own(&t, c, &time)) {
      own_found[k] = true;
      t.next = static_cast<int16_t>(time + 1);
    }
  }

  int32_t d = -1;
  uint16_t word;
  if (op_find_target(&c, OP_PARAM_DURATION) && own_first_word(c, &word)) d = word & 0xFF;
  const uint8_t *dp, *de;
  op_def_begin(ctx, first, &dp, &de);
  if (d < 0 && op_find_default(&dp, de, OP_PARAM_DURATION) && def_first_word(dp, de, &word)) d = word & 0xFF;
  if (d < 0) d = kDefaultDuration;
  first->duration = static_cast<int16_t>(d);
  op_track &t0 = op.track[OP_PARAM_DURATION];
  t0.element = first;
  t0.next = static_cast<int16_t>(d);
  t0.own = op_cursor{};

  for (int32_t k = 1; k < n; ++k) {
    if (own_found[k]) continue;
    op_track &t = op.track[k];
    int32_t time;
    if (op_find_default(&dp, de, k) && op_take_default(&t, dp, de, &time)) {
      t.next = static_cast<int16_t>(time + 1);
    } else {
      t.words = 0;
      t.next = first->duration;
    }
  }

  for (int32_t k = 6; k <= 16; k += 2) op.frame.word[k] = op.applied[k];

  if (n > OP_PARAM_LINK) {
    // The link parameter's linked parameter starts from its image base value.
    const int32_t b = op.base[OP_PARAM_LINK];
    const int32_t j = op_link_target(ctx, b);
    if (j >= 0 && j <= n && ctx->param_base) op.base[j] = ctx->param_base[b / 2];
  }

  for (int32_t k = 1; k < n; ++k) {
    op_track &t = op.track[k];
    if (t.words > 0) continue;
    t.own = op_cursor{};
    if (ops_next_target(ctx, k)) t.next = static_cast<int16_t>(t.next + 1);
  }
}

}  // namespace

int16_t op_start(tts_context *ctx) {
  elem_list &pending = ctx->pending;
  if (pending.head.next == &pending.tail) return 0x20;
  if (ctx->hold) {
    if ((ctx->mode & 0x5) || (ctx->word_state & 0x2)) {
      ctx->utterance_status = 0xFF;
    } else if (!ctx->output_running) {
      ctx->utterance_status = 1;  // stays pending until it is saved as a batch
      ctx->output_running = 1;
    } else {
      ctx->utterance_status = 0xFF;
    }
    return 0;
  }
  if (ctx->output_running) {
    ctx->utterance_status = 0xFF;
    return 0;
  }

  op_drop_output(ctx);
  elem_list &out = ctx->output;
  phoneme_element *first = pending.head.next;
  phoneme_element *last = pending.tail.prev;
  out.head.next = first;
  first->prev = &out.head;
  out.tail.prev = last;
  last->next = &out.tail;
  tpe_list_clear(pending);

  int32_t sum = 0;
  for (phoneme_element *e = first; e != &out.tail; e = e->next) {
    e->duration = op_duration(ctx, e);
    sum += e->duration;
  }
  ctx->frames_left = static_cast<int16_t>(sum);
  ctx->op.frame_counter = 0;

  setup_tracks(ctx, first);

  if (!ctx->op.track[OP_PARAM_PITCH].element) {
    op_drop_output(ctx);
    ctx->frames_left = 0;
    return 0x20;
  }
  ctx->utterance_status = 1;
  ctx->output_running = 1;
  return 0;
}

void op_mark(tts_context *ctx, phoneme_element *e) {
  const int32_t marker = (e->mark_hi & 0xFF) << 16 | e->mark_lo;
  if (marker == 0) return;
  const int32_t last = (ctx->out_marker_hi & 0xFF) << 16 | ctx->out_marker_lo;
  if (marker != last) {
    if (ctx->event_cb) ctx->event_cb(ctx->user, marker);
    ctx->out_marker_hi = static_cast<uint16_t>(marker >> 16);
    ctx->out_marker_lo = static_cast<uint16_t>(marker);
  }
  e->mark_hi = 0;
  e->mark_lo = 0;
}
