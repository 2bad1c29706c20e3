// Element lists and phonetic strings: taking elements from the pool and
// returning them, moving words between the pending and saved lists, and
// converting symbol text to elements and back.
#include "tpelem.h"

#include <cstring>

#include "ttsctx.h"
#include "ttsrules.h"

namespace {

void link_after(phoneme_element *pos, phoneme_element *e) {
  e->prev = pos;
  e->next = pos->next;
  pos->next->prev = e;
  pos->next = e;
}

void append(elem_list &list, phoneme_element *e) { link_after(list.tail.prev, e); }

// Moves [first, last] (inclusive, linked) to the end of `to`.
void splice_to_end(elem_list &to, phoneme_element *first, phoneme_element *last) {
  phoneme_element *before = first->prev;
  phoneme_element *after = last->next;
  before->next = after;
  after->prev = before;
  phoneme_element *end = to.tail.prev;
  end->next = first;
  first->prev = end;
  last->next = &to.tail;
  to.tail.prev = last;
}

}  // namespace

void tpe_list_clear(elem_list &list) {
  list.head.next = &list.tail;
  list.head.prev = &list.head;
  list.tail.next = &list.tail;
  list.tail.prev = &list.head;
}

void tts_init_lists(tts_context *ctx) {
  tpe_list_clear(ctx->free_list);
  tpe_list_clear(ctx->pending);
  tpe_list_clear(ctx->saved);
  tpe_list_clear(ctx->output);
  ctx->saved_boundary = nullptr;
  ctx->pool_fresh = 0;
}

phoneme_element *tpe_alloc(tts_context *ctx) {
  phoneme_element *e = ctx->free_list.head.next;
  if (e == &ctx->free_list.tail) {
    // Nodes given back go to the list's front, so the list is always the
    // nodes given back followed by the pool's untaken ones in array order:
    // those come next once the list is empty.
    if (ctx->pool_fresh >= ctx->pool_size) return nullptr;
    e = &ctx->pool[ctx->pool_fresh++];
    e->next = e->prev = nullptr;
    e->cont = nullptr;
    return e;
  }
  e->prev->next = e->next;
  e->next->prev = e->prev;
  e->next = e->prev = nullptr;
  return e;
}

void tpe_release(tts_context *ctx, phoneme_element *first, phoneme_element *stop) {
  if (first == stop) return;
  phoneme_element *before = first->prev;
  // Splice each element's continuation blocks in right after it, so that the
  // range carries them to the free list.
  phoneme_element *last = nullptr;
  for (phoneme_element *e = first; e != stop;) {
    phoneme_element *after = e->next;
    phoneme_element *tail = e;
    for (phoneme_element *b = e->cont; b;) {
      phoneme_element *next_block = b->next;
      tail->next = b;
      b->prev = tail;
      tail = b;
      b = next_block;
    }
    e->cont = nullptr;
    tail->next = after;
    after->prev = tail;
    last = tail;
    e = after;
  }
  before->next = stop;
  stop->prev = before;
  phoneme_element *old_first = ctx->free_list.head.next;
  ctx->free_list.head.next = first;
  first->prev = &ctx->free_list.head;
  last->next = old_first;
  old_first->prev = last;
}

void tpe_release_pending(tts_context *ctx) { tpe_release(ctx, ctx->pending.head.next, &ctx->pending.tail); }

void tpe_release_saved(tts_context *ctx) {
  tpe_release(ctx, ctx->saved.head.next, &ctx->saved.tail);
  ctx->saved_boundary = nullptr;
}

void tpe_release_all(tts_context *ctx) {
  tpe_release_pending(ctx);
  tpe_release_saved(ctx);
}

void tpe_save(tts_context *ctx) {
  phoneme_element *first = ctx->pending.head.next;
  if (first == &ctx->pending.tail) {
    ctx->saved_boundary = nullptr;
    return;
  }
  splice_to_end(ctx->saved, first, ctx->pending.tail.prev);
  ctx->saved_boundary = first;
}

void tpe_restore(tts_context *ctx) {
  phoneme_element *first = ctx->saved_boundary;
  if (!first) return;
  // The pending list is normally empty here; anything left on it goes back
  // to the pool rather than being lost.
  tpe_release_pending(ctx);
  splice_to_end(ctx->pending, first, ctx->saved.tail.prev);
  ctx->saved_boundary = nullptr;
}

int32_t tpe_copy_saved(tts_context *ctx) {
  if (!ctx->saved_boundary) return 0;
  phoneme_element *mark = ctx->pending.tail.prev;  // copies go after this
  for (phoneme_element *src = ctx->saved_boundary; src != &ctx->saved.tail; src = src->next) {
    phoneme_element *e = tpe_alloc(ctx);
    if (!e) goto exhausted;
    e->cont = nullptr;
    e->attr_used = src->attr_used;
    e->code = src->code;
    e->mark_hi = src->mark_hi;
    e->mark_lo = src->mark_lo;
    e->features = src->features;
    e->mask = src->mask;
    e->word_length = src->word_length;
    e->duration = 0;
    std::memcpy(e->attrs, src->attrs, sizeof e->attrs);
    append(ctx->pending, e);
    phoneme_element *back = e;
    for (phoneme_element *sb = src->cont; sb; sb = sb->next) {
      phoneme_element *b = tpe_alloc(ctx);
      if (!b) goto exhausted;
      b->block.used = sb->block.used;
      std::memcpy(b->block.data, sb->block.data, sizeof b->block.data);
      b->prev = back;
      b->next = nullptr;
      if (back == e)
        e->cont = b;
      else
        back->next = b;
      back = b;
    }
  }
  return 0;
exhausted:
  // Everything taken for the copy, blocks included, goes back.
  tpe_release(ctx, mark->next, &ctx->pending.tail);
  return 1;
}

int32_t tps_free_count(tts_context *ctx) {
  int32_t n = 0;
  for (phoneme_element *e = ctx->free_list.head.next; e != &ctx->free_list.tail; e = e->next) ++n;
  return n + ctx->pool_size - ctx->pool_fresh;
}

const uint8_t *tps_find_symbol(tts_context *ctx, uint16_t key) {
  const uint8_t *rec = ctx->phoneme_table;
  if (!rec) return nullptr;
  for (uint16_t len = tts_read16(rec); len != 0; rec += len, len = tts_read16(rec)) {
    if (tts_read16(rec + 2) == key) return rec;
  }
  return nullptr;
}

int16_t tps_symbol(tts_context *ctx, const char *text) {
  const uint8_t c0 = static_cast<uint8_t>(text[0]);
  const uint8_t c1 = static_cast<uint8_t>(text[1]);
  int16_t used = 2;
  const uint8_t *rec = c1 ? tps_find_symbol(ctx, static_cast<uint16_t>(c0 << 8 | c1)) : nullptr;
  if (!rec) {
    used = 1;
    rec = tps_find_symbol(ctx, c0);
    if (!rec) return 1;  // no symbol: the character is dropped
  }
  phoneme_element *e = tpe_alloc(ctx);
  if (!e) return -1;
  e->cont = nullptr;
  e->attr_used = 0;
  e->code = static_cast<int16_t>(rec - ctx->phoneme_table);
  e->mark_hi = ctx->marker_hi;
  e->mark_lo = ctx->marker_lo;
  e->word_length = ctx->word_length;
  e->duration = 0;
  e->features = static_cast<uint32_t>(tts_read16(rec + 4)) << 16 | tts_read16(rec + 6);
  e->mask = static_cast<uint32_t>(tts_read16(rec + 8)) << 16 | tts_read16(rec + 10);
  std::memset(e->attrs, 0, sizeof e->attrs);
  append(ctx->pending, e);
  return used;
}

uint16_t tps_parse(tts_context *ctx, int32_t separators, const char *first, const char *end) {
  if (separators && tps_symbol(ctx, " ") < 0) return 0x40;
  // A symbol's second character is looked at only when it lies inside the range.
  char pair[3] = {0, 0, 0};
  while (first < end) {
    pair[0] = first[0];
    pair[1] = first + 1 < end ? first[1] : 0;
    int16_t n = tps_symbol(ctx, pair);
    if (n < 0) return 0x40;
    first += n;
  }
  if (separators && tps_symbol(ctx, " ") < 0) return 0x40;
  return 0;
}

uint16_t tps_to_elements(tts_context *ctx, int32_t separators, const char *first, const char *end) {
  uint16_t status = tps_parse(ctx, separators, first, end);
  if (status == 0x40 && ctx->saved.head.next != &ctx->saved.tail) {
    ctx->word_state |= 1;
    tpe_release_all(ctx);
  }
  return status;
}

namespace {
// Writes the symbol of `e` (one or two characters) to `out`; returns the count.
int32_t element_symbol(const tts_context *ctx, const phoneme_element *e, char out[2]) {
  const uint16_t key = tts_read16(ctx->phoneme_table + e->code + 2);
  int32_t n = 0;
  if (key >> 8) out[n++] = static_cast<char>(key >> 8);
  if (key & 0xFF) out[n++] = static_cast<char>(key & 0xFF);
  return n;
}
}  // namespace

void tpe_to_string(tts_context *ctx, phoneme_element *first, phoneme_element *stop, char *buffer, int32_t size) {
  if (buffer) {
    if (size <= 0) return;
    int32_t left = size;
    char *out = buffer;
    for (phoneme_element *e = first; e != stop && left > 2; e = e->next) {
      char sym[2];
      int32_t n = element_symbol(ctx, e, sym);
      for (int32_t i = 0; i < n && left > 1; ++i, --left) *out++ = sym[i];
    }
    *out = 0;
    return;
  }
  for (phoneme_element *e = first; e != stop; e = e->next) {
    char sym[3] = {0, 0, 0};
    element_symbol(ctx, e, sym);
    if (ctx->phoneme_cb) ctx->phoneme_cb(ctx->user, sym);
  }
}
