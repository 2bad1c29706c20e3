// Rule interpreter: reading and writing element attributes, and the growing
// and shrinking of an element's attribute stream.
#include "cwmisc.h"

#include "contwork.h"

namespace {

constexpr int32_t kInline = TPE_INLINE_ATTR_BYTES;
constexpr int32_t kBlock = TPE_BLOCK_ATTR_BYTES;
constexpr int32_t kMaxWords = 127;  // the data length field holds at most 254 bytes

// A word position in an element's stream: the area (the element itself for
// the inline area, else a block) and the offset in it.
struct Cursor {
  // Kept beside the area so that the cursor can tell the inline area from a block and find the
  // first block from it.
  phoneme_element *owner;
  phoneme_element *area;
  int32_t off;

  bool in_inline() const { return area == owner; }
  int32_t capacity() const { return in_inline() ? kInline : kBlock; }
  uint8_t *ptr() const { return (in_inline() ? owner->attrs : area->block.data) + off; }
  // Switches area as soon as the current one is used up. After the final word of a full last area,
  // area is therefore null and ptr() must not be called; the copy loops stop before that.
  void forward() {
    off += 2;
    if (off == capacity()) {
      area = in_inline() ? owner->cont : area->next;
      off = 0;
    }
  }
  void back() {
    if (off == 0) {
      area = area->prev;  // back link: the previous block, or the element
      // Read after area has changed, because the inline area and a block have different
      // capacities.
      off = capacity();
    }
    off -= 2;
  }
};

// pos must lie inside the areas the element has.
Cursor cursor_at(phoneme_element *e, int32_t pos) {
  if (pos < kInline) return {e, e, pos};
  pos -= kInline;
  phoneme_element *b = e->cont;
  // With 24 inline and 46 block bytes, position 76 leaves 52 after the inline area, so it is
  // offset 6 of the second block. A position just past a full last area ends on a null block,
  // which is why room is reserved before a cursor is made there.
  while (pos >= kBlock) {
    b = b->next;
    pos -= kBlock;
  }
  return {e, b, pos};
}

void copy_word(const Cursor &to, const Cursor &from) { std::memcpy(to.ptr(), from.ptr(), 2); }

// The last area of the stream, the stream's length and its number of blocks.
phoneme_element *last_area(phoneme_element *e, int32_t *length, int32_t *blocks) {
  int32_t n = e->attr_used;
  int32_t count = 0;
  phoneme_element *last = e;
  for (phoneme_element *b = e->cont; b; b = b->next) {
    n += b->block.used;
    last = b;
    ++count;
  }
  *length = n;
  *blocks = count;
  return last;
}

// Overwrites both links of the node, so the caller must first detach it from the element's chain
// and save any link it still needs.
void free_front(tts_context *ctx, phoneme_element *node) {
  phoneme_element *head = &ctx->free_list.head;
  node->prev = head;
  node->next = head->next;
  head->next->prev = node;
  head->next = node;
}

// The signed shift keeps the sign of the index: 0x0400 gives 2 and 0xFE00 gives -1.
int16_t vector_index(uint16_t w2) { return static_cast<int16_t>(static_cast<int16_t>(w2) >> 9); }
bool high_byte(uint16_t w2) { return (w2 & 0x80) != 0; }
int16_t read_byte(uint16_t word, bool high) {
  return high ? static_cast<int8_t>(word >> 8) : static_cast<int16_t>(word & 0xFF);
}
// Replaces one half of the word and keeps the other.
uint16_t write_byte(uint16_t word, bool high, uint8_t b) {
  return high ? static_cast<uint16_t>((word & 0x00FF) | b << 8) : static_cast<uint16_t>((word & 0xFF00) | b);
}

// Attribute opcode operands.
struct AttrOperands {
  int8_t mode;
  uint16_t key;  // key word: the key in the high byte
  bool vector;
  int16_t k;  // word index as coded (vector keys)
  bool high;  // byte select (vector keys)
};

// Reads one word for a scalar key and two for a vector key, so the program pointer ends past the
// operands whatever the opcode then decides. For example, 0x0142 is mode 1 with vector key 0x4200,
// while 0xFF85 is mode -1 with scalar key 0x8500.
AttrOperands read_operands(tts_context *ctx) {
  const uint16_t w1 = cw_fetch(ctx);
  AttrOperands op{};
  op.mode = static_cast<int8_t>(w1 >> 8);
  op.key = static_cast<uint16_t>((w1 & 0xFF) << 8);
  op.vector = (w1 & 0x80) == 0;
  if (op.vector) {
    const uint16_t w2 = cw_fetch(ctx);
    op.k = vector_index(w2);
    op.high = high_byte(w2);
  }
  return op;
}

// Index addressed by k in a value of n words (k < 0 counts from the end).
int32_t word_index(int16_t k, int32_t n) { return k >= 0 ? k : n + 1 + k; }

void set_status(tts_context *ctx, uint16_t status) { ctx->cw.status = status; }

// Own entry found: change its value in place.
void set_own(tts_context *ctx, phoneme_element *e, int32_t pos, const AttrOperands &op) {
  const uint16_t header = cw_attr_get(e, pos);
  const int32_t length = header & 0xFE;
  const uint16_t acc = static_cast<uint16_t>(ctx->cw.acc);
  if (!op.vector) {
    if (length) {
      // Modes 0 and above both overwrite an existing scalar value. A negative mode takes out the
      // data word but keeps the header with length 0, so the entry goes on hiding a default.
      if (op.mode >= 0) {
        cw_attr_put(e, pos + 2, acc);
      } else {
        cw_attr_remove(ctx, e, pos + 2);
        cw_attr_put(e, pos, op.key);
      }
    } else if (op.mode > 0) {
      // Room is reserved before the header is touched, so a pool failure leaves the entry as it
      // was.
      if (!cw_attr_reserve(ctx, e, pos + 2, 2)) return set_status(ctx, CW_ST_POOL);
      cw_attr_put(e, pos, static_cast<uint16_t>(op.key | 2));
      cw_attr_put(e, pos + 2, acc);
    } else {
      set_status(ctx, CW_ST_SCALAR_NO_VALUE);
    }
    return;
  }
  const int32_t n = length / 2;
  const int32_t i = word_index(op.k, n);
  const uint8_t b = static_cast<uint8_t>(ctx->cw.acc);
  if (op.mode == 0) {
    if (i >= 0 && i < n) {
      const int32_t at = pos + 2 + 2 * i;
      cw_attr_put(e, at, write_byte(cw_attr_get(e, at), op.high, b));
    }
  } else if (op.mode > 0) {
    // i == n is allowed here: the new word goes after the last one.
    if (i < 0 || i > n) return set_status(ctx, CW_ST_WORD_INDEX);
    // With 127 words the length is 254; two more bytes would carry into the key byte of the
    // header.
    if (n == kMaxWords) return set_status(ctx, CW_ST_VECTOR_FULL);
    if (!cw_attr_reserve(ctx, e, pos + 2 + 2 * i, 2)) return set_status(ctx, CW_ST_POOL);
    // The gap opens behind the header, so pos still addresses it.
    cw_attr_put(e, pos, static_cast<uint16_t>(op.key | (length + 2)));
    cw_attr_put(e, pos + 2 + 2 * i, write_byte(0, op.high, b));
  } else {
    if (n == 0) return set_status(ctx, CW_ST_VECTOR_EMPTY);
    if (i < 0 || i >= n) return set_status(ctx, CW_ST_WORD_INDEX);
    // Removing the only word leaves a header of length 0, which still hides a default.
    cw_attr_remove(ctx, e, pos + 2 + 2 * i);
    cw_attr_put(e, pos, static_cast<uint16_t>(op.key | (length - 2)));
  }
}

// No own entry but a default: a new own entry at `at` holds the default's
// value with the change applied, and hides the default from now on.
void copy_default(tts_context *ctx, phoneme_element *e, int32_t at, const uint8_t *def, const AttrOperands &op) {
  const uint16_t acc = static_cast<uint16_t>(ctx->cw.acc);
  if (!op.vector) {
    const bool clear = op.mode < 0;
    // A cleared scalar needs only the header; otherwise header and value take 4 bytes.
    if (!cw_attr_reserve(ctx, e, at, clear ? 2 : 4)) return set_status(ctx, CW_ST_POOL);
    cw_attr_put(e, at, static_cast<uint16_t>(op.key | (clear ? 0 : 2)));
    if (!clear) cw_attr_put(e, at + 2, acc);
    return;
  }
  const int32_t n = (cw_word(def) & 0xFE) / 2;
  const uint8_t b = static_cast<uint8_t>(ctx->cw.acc);
  int32_t i;
  int32_t words;
  if (op.mode == 0) {
    // An index outside the value is not rejected: the loop below then never meets i, and the own
    // entry becomes a plain copy of the default.
    i = word_index(op.k, n);
    words = n;
  } else if (op.mode > 0) {
    i = word_index(op.k, n);
    if (i < 0 || i > n) return set_status(ctx, CW_ST_WORD_INDEX);
    if (n == kMaxWords) return set_status(ctx, CW_ST_VECTOR_FULL);
    words = n + 1;
  } else {
    if (n == 0) return set_status(ctx, CW_ST_VECTOR_EMPTY);
    // Negative indexes count differently from word_index(): for n = 3, k = -1 is the last word
    // here, index 2.
    i = op.k >= 0 ? op.k : n + op.k;
    if (i >= n) i = n - 1;  // past the last word: the last word is left out
    if (i < 0) return set_status(ctx, CW_ST_WORD_INDEX);
    words = n - 1;
  }
  // The index and size checks come before this call, so their statuses leave the stream unchanged.
  if (!cw_attr_reserve(ctx, e, at, 2 + 2 * words)) return set_status(ctx, CW_ST_POOL);
  cw_attr_put(e, at, static_cast<uint16_t>(op.key | 2 * words));
  Cursor out = cursor_at(e, at);
  const uint8_t *src = def + 2;
  // The output cursor starts on the header, hence the step before each write. An inserted word
  // takes nothing from src. Deleting index 1 of A B C writes two words: A at j = 0, then B is
  // skipped and C written at j = 1. When the last word is deleted, the loop simply ends before
  // reaching it.
  for (int32_t j = 0; j < words; ++j) {
    out.forward();
    uint16_t w;
    if (op.mode > 0 && j == i) {
      w = write_byte(0, op.high, b);
    } else {
      if (op.mode < 0 && j == i) src += 2;  // the deleted word
      w = cw_word(src);
      src += 2;
      if (op.mode == 0 && j == i) w = write_byte(w, op.high, b);
    }
    std::memcpy(out.ptr(), &w, 2);
  }
}

void set_attr(tts_context *ctx) {
  cw_state &s = ctx->cw;
  // The operands are consumed before the end-node check, so the program pointer is past them even
  // when the opcode stops the run.
  const AttrOperands op = read_operands(ctx);
  phoneme_element *e = s.focus;
  if (cw_is_end(ctx, e)) return set_status(ctx, CW_ST_END_NODE);
  // An edit on an element other than the start raises the guard. A scan then resumes after the
  // focus, and a new focus is refused until the match has moved past the old one.
  if (e != s.start) s.guard = 1;
  const int32_t pos = cw_attr_find_own(ctx, e, op.key);
  if (pos >= 0) return set_own(ctx, e, pos, op);
  // Valid only because the search above found nothing; a successful search does not set the insert
  // position.
  const int32_t at = s.attr_insert;
  if (const uint8_t *def = cw_attr_find_def(ctx, e, op.key)) return copy_default(ctx, e, at, def, op);
  // Neither own entry nor default: a new entry of one word.
  if (op.vector ? op.mode <= 0 : op.mode < 0) return;
  // The word index of a vector key plays no part here: the new entry has a single word, whatever k
  // says.
  if (!cw_attr_reserve(ctx, e, at, 4)) return set_status(ctx, CW_ST_POOL);
  cw_attr_put(e, at, static_cast<uint16_t>(op.key | 2));
  cw_attr_put(e, at + 2,
              op.vector ? write_byte(0, op.high, static_cast<uint8_t>(s.acc)) : static_cast<uint16_t>(s.acc));
}

}  // namespace

int32_t cw_attr_stream_len(const phoneme_element *e) {
  int32_t n = e->attr_used;
  for (const phoneme_element *b = e->cont; b; b = b->next) n += b->block.used;
  return n;
}

uint16_t cw_attr_get(phoneme_element *e, int32_t pos) {
  // Shortcut for the inline area, which needs no cursor.
  if (pos < kInline) return cw_word(e->attrs + pos);
  return cw_word(cursor_at(e, pos).ptr());
}

void cw_attr_put(phoneme_element *e, int32_t pos, uint16_t value) { std::memcpy(cursor_at(e, pos).ptr(), &value, 2); }

int32_t cw_attr_find_own(tts_context *ctx, phoneme_element *e, uint16_t key) {
  const int32_t length = cw_attr_stream_len(e);
  // Keys compare as signed words, which puts 0x7F first and 0x80 last in the descending order.
  const int16_t want = static_cast<int16_t>(key);
  int32_t pos = 0;
  while (pos + 2 <= length) {
    const uint16_t header = cw_attr_get(e, pos);
    const int16_t have = static_cast<int16_t>(header & 0xFF00);
    if (have == want && pos + 2 + (header & 0xFE) <= length) {
      // The header takes two bytes, so the last data word lies at pos + length: an entry at 10
      // with 6 data bytes has its words at 12, 14 and 16. Without a value this is the header's own
      // position.
      ctx->cw.attr_last = pos + (header & 0xFE);
      return pos;
    }
    if (have <= want) break;  // past its place (or an entry cut short)
    pos += 2 + (header & 0xFE);
  }
  // A header whose length runs past the stream can push pos beyond the end, so the insert position
  // is capped there. Otherwise it is the first entry with a smaller key: among 0x7F, 0x10 and
  // 0x90, key 0x20 belongs before 0x10.
  ctx->cw.attr_insert = pos < length ? pos : length;
  return -1;
}

const uint8_t *cw_attr_find_def(tts_context *ctx, const phoneme_element *e, uint16_t key) {
  const uint8_t *record = ctx->phoneme_table + e->code;
  // The first word of the record is its length in bytes, which bounds the walk.
  const int32_t length = cw_word(record);
  const int16_t want = static_cast<int16_t>(key);
  for (int32_t pos = 12; pos + 2 <= length;) {
    const uint16_t header = cw_word(record + pos);
    const int16_t have = static_cast<int16_t>(header & 0xFF00);
    // An entry that does not fit in the record counts as absent.
    if (have == want) return pos + 2 + (header & 0xFE) <= length ? record + pos : nullptr;
    if (have > want) return nullptr;
    pos += 2 + (header & 0xFE);
  }
  return nullptr;
}

int32_t cw_attr_reserve(tts_context *ctx, phoneme_element *e, int32_t pos, int32_t n) {
  int32_t length;
  int32_t blocks;
  phoneme_element *last = last_area(e, &length, &blocks);
  // Bytes that do not fit the present areas: length 22 with no block and n = 4 gives 22 + 4 - 24 =
  // 2, so one block is needed.
  const int32_t need = length + n - (kInline + kBlock * blocks);
  if (need <= 0) {
    if (last == e)
      e->attr_used = static_cast<int16_t>(e->attr_used + n);
    else
      last->block.used = static_cast<int16_t>(last->block.used + n);
  } else {
    // Rounds up to whole blocks: a need of 50 bytes takes 2.
    const int32_t add = (need + kBlock - 1) / kBlock;
    phoneme_element *end = last;
    for (int32_t i = 0; i < add; ++i) {
      phoneme_element *b = tpe_alloc(ctx);
      if (!b) {
        // Give the blocks back, newest first, so the free list is as it was.
        while (end != last) {
          // Saved first, because free_front() overwrites the node's links.
          phoneme_element *before = end->prev;
          free_front(ctx, end);
          end = before;
        }
        if (last == e)
          e->cont = nullptr;
        else
          last->next = nullptr;
        return 0;
      }
      b->next = nullptr;
      b->prev = end;
      // Each new block counts as full for now; the last one gets its real size after the loop.
      b->block.used = kBlock;
      if (end == e)
        e->cont = b;
      else
        end->next = b;
      end = b;
    }
    // The old last area is marked full only once every block has been obtained, so the failure
    // path has no length to restore.
    if (last == e)
      e->attr_used = kInline;
    else
      last->block.used = kBlock;
    // With a need of 50 and two blocks, the last one holds 50 - 46 = 4 bytes.
    end->block.used = static_cast<int16_t>(need - kBlock * (add - 1));
  }
  // At pos == length the new bytes are at the end and nothing has to move.
  if (pos < length) {
    Cursor from = cursor_at(e, length - 2);
    Cursor to = cursor_at(e, length + n - 2);
    // Moves words from the end backwards, because source and target overlap and a forward copy
    // would overwrite words not yet moved. The test sits before the steps back, so neither cursor
    // moves past its last word.
    for (int32_t i = length - 2;; i -= 2) {
      copy_word(to, from);
      if (i == pos) break;
      from.back();
      to.back();
    }
  }
  return 1;
}

void cw_attr_remove(tts_context *ctx, phoneme_element *e, int32_t pos) {
  int32_t length;
  int32_t blocks;
  phoneme_element *last = last_area(e, &length, &blocks);
  if (pos + 2 < length) {
    Cursor to = cursor_at(e, pos);
    Cursor from = cursor_at(e, pos + 2);
    // The target lies below the source here, so copying forwards is the right direction for the
    // overlap.
    for (int32_t i = pos; i + 2 < length; i += 2) {
      copy_word(to, from);
      to.forward();
      from.forward();
    }
  }
  if (last == e) {
    e->attr_used = static_cast<int16_t>(e->attr_used - 2);
    return;
  }
  last->block.used = static_cast<int16_t>(last->block.used - 2);
  // An empty block must not stay in the chain: the last area is the one that later calls extend or
  // shorten.
  if (last->block.used > 0) return;
  // The first block links back to the element itself, whose chain pointer is cont rather than
  // next.
  if (last->prev == e)
    e->cont = nullptr;
  else
    last->prev->next = nullptr;
  free_front(ctx, last);
}

void cw_op_get_attr(tts_context *ctx) {
  cw_state &s = ctx->cw;
  const AttrOperands op = read_operands(ctx);
  // The test position returns to the focus even when the read fails below.
  s.current = s.focus;
  phoneme_element *e = s.focus;
  if (cw_is_end(ctx, e)) return set_status(ctx, CW_ST_END_NODE);
  const int32_t pos = cw_attr_find_own(ctx, e, op.key);
  uint16_t header;
  const uint8_t *def = nullptr;
  // An own entry decides the outcome even without a value: the read then stops with
  // CW_ST_ATTR_NO_VALUE instead of falling back to the default.
  if (pos >= 0) {
    header = cw_attr_get(e, pos);
  } else {
    def = cw_attr_find_def(ctx, e, op.key);
    if (!def) return set_status(ctx, CW_ST_ATTR_ABSENT);
    header = cw_word(def);
  }
  const int32_t n = (header & 0xFE) / 2;
  if (n == 0) return set_status(ctx, CW_ST_ATTR_NO_VALUE);
  int32_t i = 0;
  if (op.vector) {
    i = word_index(op.k, n);
    if (i < 0 || i >= n) return set_status(ctx, CW_ST_WORD_INDEX);
  }
  const uint16_t word = def ? cw_word(def + 2 + 2 * i) : cw_attr_get(e, pos + 2 + 2 * i);
  // The result goes to R, and ACC is untouched. A scalar is read as a whole signed word.
  s.r = op.vector ? read_byte(word, op.high) : static_cast<int16_t>(word);
}

void cw_op_set_attr_s8(tts_context *ctx) {
  int32_t &acc = ctx->cw.acc;
  // The clamp changes ACC itself, so later opcodes see the limited value too. The low end is -127,
  // not -128.
  acc = acc < -127 ? -127 : acc > 127 ? 127 : acc;
  set_attr(ctx);
}

void cw_op_set_attr_u8(tts_context *ctx) {
  int32_t &acc = ctx->cw.acc;
  // ACC keeps the clamped value here as well.
  acc = acc < 0 ? 0 : acc > 255 ? 255 : acc;
  set_attr(ctx);
}

// Without a clamp, a scalar takes the low 16 bits of ACC and a vector byte the low 8.
void cw_op_set_attr(tts_context *ctx) { set_attr(ctx); }
