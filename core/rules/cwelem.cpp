// Rule interpreter: element edits.
#include "cwelem.h"

#include "contwork.h"
#include "cwcodes.h"
#include "cwflow.h"

namespace {

void link_before(phoneme_element *pos, phoneme_element *e) {
  e->next = pos;
  e->prev = pos->prev;
  pos->prev->next = e;
  pos->prev = e;
}

// Makes `e` a fresh element of phoneme `code` with the given marker words.
void fill(const tts_context *ctx, phoneme_element *e, int16_t code, uint16_t mark_hi, uint16_t mark_lo) {
  const uint8_t *record = ctx->phoneme_table + code;
  e->cont = nullptr;
  e->attr_used = 0;
  e->code = code;
  e->mark_hi = mark_hi;
  e->mark_lo = mark_lo;
  e->features = static_cast<uint32_t>(cw_word(record + 4)) << 16 | cw_word(record + 6);
  e->mask = static_cast<uint32_t>(cw_word(record + 8)) << 16 | cw_word(record + 10);
}

// Moves e's continuation blocks into the list right after it, as plain nodes.
// Returns the last node of e and its former blocks.
phoneme_element *splice_blocks(phoneme_element *e) {
  phoneme_element *last = e;
  for (phoneme_element *b = e->cont; b;) {
    phoneme_element *next_block = b->next;
    link_before(last->next, b);
    b->cont = nullptr;
    last = b;
    b = next_block;
  }
  e->cont = nullptr;
  return last;
}

void replace(tts_context *ctx) {
  cw_state &s = ctx->cw;
  const uint16_t w = cw_fetch(ctx);
  const int32_t removed = w >> 8;
  const int32_t added = (w & 0xFF) / 12;
  const uint8_t *codes = s.pc;
  s.pc += 2 * added;
  if (cw_is_end(ctx, s.focus)) {
    s.status = CW_ST_END_NODE;
    return;
  }
  phoneme_element *const tail = &ctx->pending.tail;
  phoneme_element *p = s.focus;
  phoneme_element *anchor = s.start->prev;
  uint16_t mark_hi = 0;
  uint16_t mark_lo = 0;
  for (int32_t i = 0; i < removed && p != tail; ++i) {
    mark_hi = p->mark_hi;
    mark_lo = p->mark_lo;
    p = splice_blocks(p)->next;
  }
  // The old run, its former blocks now plain nodes, lies from the focus up to p.
  for (int32_t i = 0; i < added; ++i) {
    s.guard = 1;
    if (s.focus == p) {
      phoneme_element *e = tpe_alloc(ctx);
      if (!e) {
        s.status = CW_ST_POOL;
        return;
      }
      link_before(p, e);
      s.focus = e;
    }
    fill(ctx, s.focus, static_cast<int16_t>(cw_word(codes + 2 * i)), mark_hi, mark_lo);
    s.focus = s.focus->next;
  }
  if (s.focus != p) {
    for (phoneme_element *q = s.focus; q != p; q = q->next) {
      if (q == anchor) {
        anchor = s.focus->prev;
        break;
      }
    }
    tpe_release(ctx, s.focus, p);
  }
  s.start = anchor->next;
  s.focus = p->prev;
  if (cw_word(s.pc) == CW_CHANGED) {
    // A directly following CW_CHANGED is carried out here, in this form.
    s.pc += 2;
    s.changed = 1;
    s.focus = p;
    s.start = s.start->next;
    s.current = s.start;
    s.pc = s.restart;
  } else {
    s.current = p;
  }
}

void setfeat(tts_context *ctx) {
  cw_state &s = ctx->cw;
  const uint32_t v = cw_fetch32(ctx);
  const uint32_t m = cw_fetch32(ctx);
  if (cw_is_end(ctx, s.focus)) {
    s.status = CW_ST_END_NODE;
    return;
  }
  phoneme_element *e = s.focus;
  e->features = v | (e->features & ~m);
  e->mask = m | (e->mask & ~v);
  s.changed = 1;
}

}  // namespace

void cw_op_focus_next(tts_context *ctx) { ctx->cw.focus = ctx->cw.focus->next; }

void cw_op_delete(tts_context *ctx) {
  cw_state &s = ctx->cw;
  const int32_t n = cw_fetch(ctx) & 0xFF;
  if (n == 0) {
    s.status = CW_ST_DELETE_ZERO;
    return;
  }
  if (cw_is_end(ctx, s.focus)) {
    s.status = CW_ST_END_NODE;
    return;
  }
  phoneme_element *anchor = s.start->prev;
  bool anchor_removed = false;
  phoneme_element *p = s.focus;
  for (int32_t i = 0; i < n && p != &ctx->pending.tail; ++i) {
    anchor_removed |= p == anchor;
    p = p->next;
  }
  if (anchor_removed) anchor = s.focus->prev;
  tpe_release(ctx, s.focus, p);  // takes the continuation blocks along
  s.changed = 1;
  s.start = s.focus = s.current = anchor->next;
  s.pc = s.restart;
}

void cw_op_replace_next(tts_context *ctx) {
  ctx->cw.focus = ctx->cw.focus->next;
  replace(ctx);
}

void cw_op_replace(tts_context *ctx) { replace(ctx); }

void cw_op_setfeat_next(tts_context *ctx) {
  ctx->cw.focus = ctx->cw.focus->next;
  setfeat(ctx);
}

void cw_op_setfeat(tts_context *ctx) { setfeat(ctx); }

void cw_op_mark_pair(tts_context *ctx) {
  cw_state &s = ctx->cw;
  phoneme_element *const tail = &ctx->pending.tail;
  if (s.start == tail || s.current == tail) return cw_rule_fail(ctx);
  phoneme_element *e;
  for (;;) {
    e = s.current;
    s.start = e;
    s.current = e->next;
    if (s.current == tail) return cw_rule_fail(ctx);
    if (!cw_is_end(ctx, e) && e->code == s.current->code && (e->features & 0x10002) == 0x10002) break;
  }
  e->features |= 4;
  e->mask |= 4;
  s.current->features |= 4;
  s.current->mask |= 4;
  s.focus = e;
  s.changed = 1;
  cw_next_position(ctx);
}

void cw_op_left_of_focus(tts_context *ctx) {
  cw_state &s = ctx->cw;
  if (s.focus == cw_first(ctx)) return cw_next_position(ctx);
  s.current = s.focus->prev;
}

void cw_op_goto_first(tts_context *ctx) { ctx->cw.current = ctx->pending.head.next; }

void cw_op_goto_last(tts_context *ctx) { ctx->cw.current = ctx->pending.tail.prev; }
