// Words and phrases: core lexicon search, lexicon words, spelled characters,
// word and phrase ends.
#include "tpstr.h"

#include <cstring>

#include "tpelem.h"
#include "ttsctx.h"
#include "ttsrules.h"

namespace {

constexpr uint8_t kRunEnd = 0x7F;  // ends a first-letter run and each entry of a lexicon block

// Compares two zero-terminated strings in unsigned byte order.
int32_t compare(const uint8_t *a, const uint8_t *b) {
  while (*a && *a == *b) ++a, ++b;
  return static_cast<int32_t>(*a) - static_cast<int32_t>(*b);
}

// Skips one string of 2-byte units: it ends with the first unit whose second byte is 0.
const uint8_t *skip_units(const uint8_t *p) {
  for (;; p += 2)
    if (p[1] == 0) return p + 2;
}

// First-letter form: the run of the key's first character holds the entries
// (key without its first character, transcription) in ascending order.
const char *find_in_run(const tts_context *ctx, const uint8_t *key) {
  if (key[0] >= 128) return nullptr;  // the index covers 7-bit first characters only
  const uint8_t *p = ctx->lex_entries + tts_read16(ctx->lex_index + 2 * key[0]);
  while (*p != kRunEnd) {
    const int32_t order = compare(p, key + 1);
    const uint8_t *transcription = skip_units(p);
    if (order == 0) return reinterpret_cast<const char *>(transcription);
    if (order > 0) return nullptr;
    p = skip_units(transcription);
  }
  return nullptr;
}

// Block form: bisection over entries "word \0 transcription 0x7F" that fill
// the block after its 32-bit big-endian length.
const char *find_in_block(const tts_context *ctx, const uint8_t *key) {
  const uint8_t *block = ctx->lex_entries;
  const uint32_t length = static_cast<uint32_t>(block[0]) << 24 | static_cast<uint32_t>(block[1]) << 16 |
                          static_cast<uint32_t>(block[2]) << 8 | block[3];
  const uint8_t *low = block + 4;
  const uint8_t *high = block + length;
  while (low < high) {
    const uint8_t *middle = low + (high - low) / 2;
    while (middle > low && middle[-1] != kRunEnd) --middle;  // back to the start of its entry
    const int32_t order = compare(middle, key);
    if (order == 0) return reinterpret_cast<const char *>(middle + std::strlen(reinterpret_cast<const char *>(middle)) + 1);
    if (order > 0) {
      high = middle;
    } else {
      while (middle < high && *middle != kRunEnd) ++middle;
      low = middle < high ? middle + 1 : high;
    }
  }
  return nullptr;
}

// Appends `text` as elements without separators.
uint16_t append_text(tts_context *ctx, const char *text) {
  return tps_to_elements(ctx, 0, text, text + std::strlen(text));
}

}  // namespace

const char *lex_find(tts_context *ctx, const char *key) {
  if (!key || !key[0] || !ctx->lex_entries) return nullptr;
  const auto *k = reinterpret_cast<const uint8_t *>(key);
  return ctx->lex_index ? find_in_run(ctx, k) : find_in_block(ctx, k);
}

int32_t lex_length(const char *transcription) {
  int32_t n = 0;
  while (transcription[n] != 0 && static_cast<uint8_t>(transcription[n]) != kRunEnd) ++n;
  return n;
}

uint16_t tp_lexword(tts_context *ctx, const char *key) {
  if ((ctx->mode & 8) && (ctx->word_state & 1)) return 0;  // the rest of an overflowed phrase is skipped
  const char *t = lex_find(ctx, key);
  if (!t) return TP_NOT_IN_LEXICON;
  const uint16_t status = tps_to_elements(ctx, 1, t, t + lex_length(t));
  return status ? status : tp_word_end(ctx);
}

uint16_t tps_spell_char(tts_context *ctx, uint8_t character, int32_t alone) {
  const uint8_t c = tts_map_char(ctx, character);
  if (c == 0) return 0;  // no such character (or a zero byte): nothing to say
  const uint16_t cls = ctx->char_class[c];
  auto upper = [cls](uint8_t x) -> char {
    return static_cast<char>(x >= 'a' && x <= '}' && (cls & 0x0400) ? x & 0x5F : x);
  };
  uint16_t status;
  if ((ctx->mode & 2) && (cls & 0x0800)) {  // announce capitals
    if ((status = tp_lexword(ctx, "@D"))) return status;
  }
  char key[3] = {0, 0, 0};
  if (c >= 32 && c <= 126) {
    key[0] = upper(c);
    if ((cls & 0x2100) == 0x2100) key[1] = '%';
    if ((status = tp_lexword(ctx, key))) return status;
  } else if (c < 32 || c == 127) {
    key[0] = '^';
    key[1] = c == 127 ? '?' : static_cast<char>(c + 64);
    status = tp_lexword(ctx, key);
    if (status == TP_NOT_IN_LEXICON) {
      if ((status = tp_lexword(ctx, "@C"))) return status;
      status = tp_lexword(ctx, key + 1);
    }
    if (status) return status;
  } else {
    if (cls & 0x0001) return 0;  // ignored
    int32_t n = 0;
    const uint8_t digraph[2] = {tts_digraph(ctx, c), tts_digraph(ctx, static_cast<uint8_t>(c - 128))};
    for (uint8_t d : digraph)
      if (d) key[n++] = upper(d);
    if (n == 0) return 0;
    status = tp_lexword(ctx, key);
    if (status == TP_NOT_IN_LEXICON && n == 2) {
      const char first[2] = {key[0], 0};
      if ((status = tp_lexword(ctx, first))) return status;
      status = tp_lexword(ctx, key + 1);
    }
    if (status) return status;
  }
  return alone ? tp_phrase_end(ctx, 0) : 0;
}

// Word end as far as phrase collection goes: the word is stamped and joins
// the phrase. Speaking single words as utterances is not done here yet.
uint16_t tp_word_end(tts_context *ctx) {
  ctx->word_length = static_cast<int16_t>((ctx->text_read - ctx->token_start) - 1);
  ctx->saved_boundary = nullptr;
  if (ctx->word_cb) ctx->word_cb(ctx->user, ctx->word_length);
  for (phoneme_element *e = ctx->pending.head.next; e != &ctx->pending.tail; e = e->next) {
    e->mark_hi = ctx->marker_hi;
    e->mark_lo = ctx->marker_lo;
    e->word_length = ctx->word_length;
  }
  if ((ctx->mode & 8) && ctx->word_state == 0) tpe_save(ctx);
  if (!(ctx->mode & 4) && !(ctx->word_state & 2)) tpe_release_pending(ctx);
  return 0;
}

// Phrase end up to the end marker: the collected phrase moves to the pending
// list and gets its marker text. Running the phrase rules and starting the
// utterance is not done here yet.
uint16_t tp_phrase_end(tts_context *ctx, uint8_t terminator) {
  if (!(ctx->mode & 8)) {  // words were spoken one by one
    ctx->compact_wanted = 1;
    ctx->keep_from = ctx->text_read;
    return 0;
  }
  if (ctx->word_state & 2) {  // the re-scan has reached the phrase end
    ctx->word_state &= static_cast<uint8_t>(~2);
    ctx->keep_from = ctx->text_read;
    ctx->compact_wanted = 1;
    return 0;
  }
  if (ctx->word_state & 1) {  // overflow: read the phrase again, word by word
    ctx->word_state = static_cast<uint8_t>((ctx->word_state & ~1) | 2);
    ctx->text_read = ctx->text;
    return 0;
  }
  tpe_release_pending(ctx);
  if (ctx->saved.head.next != &ctx->saved.tail) {
    ctx->saved_boundary = ctx->saved.head.next;
    tpe_restore(ctx);
  }
  char marker[4] = {0, 0, 0, 0};
  const char *text;
  if (terminator == 23) {
    text = ",,@@.";
  } else if (terminator == 0) {
    text = " @.";
  } else {
    int32_t n = 0;
    if (ctx->terminator) marker[n++] = '@', marker[n++] = '@';
    marker[n] = static_cast<char>(terminator);
    text = marker;
  }
  if (!(ctx->output_flags & 4) && append_text(ctx, text)) {
    tpe_release_all(ctx);
    ctx->word_state |= 2;
    ctx->text_read = ctx->text;
    return 0;
  }
  ctx->word_state = 0;
  ctx->keep_from = ctx->text_read;
  ctx->compact_wanted = 1;
  return 0;
}
