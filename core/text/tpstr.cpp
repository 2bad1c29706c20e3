// Words and phrases: core lexicon search, lexicon words, spelled characters,
// words, tokens, word splitting, word and phrase ends, rule sections and the
// recovery when the element pool runs out.
#include "tpstr.h"

#include <cstddef>
#include <cstring>

#include "contwork.h"
#include "opstart.h"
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
    if (order == 0)
      return reinterpret_cast<const char *>(middle + std::strlen(reinterpret_cast<const char *>(middle)) + 1);
    if (order > 0) {
      high = middle;
    } else {
      while (middle < high && *middle != kRunEnd) ++middle;
      low = middle < high ? middle + 1 : high;
    }
  }
  return nullptr;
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
  const uint16_t status = tp_convert(ctx, 1, t, t + lex_length(t));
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

const char tp_word_marker[] = "@.";
const char tp_spell_marker[] = " @.";
const char tp_end_of_text_marker[] = ",,@@.";

namespace {

constexpr int32_t kLetterMax = 128;  // a word of this many letters is refused (0x70)
constexpr int32_t kSymbolText = 45;  // symbol text of a word: at most 44 characters
// Room for the symbol text of any word: letters of one or two characters and
// two separators.
constexpr int32_t kWordSymbols = 2 * kLetterMax + 4;

bool is_empty(const elem_list &list) { return list.head.next == &list.tail; }

void report(tts_context *ctx, uint16_t status) {
  if (status && ctx->error_cb) ctx->error_cb(ctx->user, status);
}

// Appends `text` as elements without separators; on failure the elements of
// this call are taken back, so that the pending list is as before.
uint16_t append_or_undo(tts_context *ctx, const char *text) {
  phoneme_element *last = ctx->pending.tail.prev;
  const uint16_t status = tps_parse(ctx, 0, text, text + std::strlen(text));
  if (status) tpe_release(ctx, last->next, &ctx->pending.tail);
  return status;
}

// Starts the word-by-word re-scan of the current phrase: the buffer start is
// always the start of the phrase, and the phrase is read again from there
// like new text, in the start state.
void start_rescan(tts_context *ctx) {
  // Every word is read again, none skipped: the overflow mark goes.
  ctx->word_state = static_cast<uint8_t>((ctx->word_state & ~1) | 2);
  ctx->text_read = ctx->text;
  ctx->token_start = ctx->text;
  ctx->scan_state = 0;
}

// The text before the read position is not needed any more: it is dropped
// when the next byte is stored. Unread bytes after it are kept.
void drop_read_text(tts_context *ctx) {
  ctx->keep_from = ctx->text_read;
  ctx->compact_wanted = 1;
}

void stamp_last(tts_context *ctx) {
  if (is_empty(ctx->pending)) return;
  phoneme_element *e = ctx->pending.tail.prev;
  e->mark_hi = ctx->marker_hi;
  e->mark_lo = ctx->marker_lo;
}

// The utterance on the pending list before its phrase rules: section 5, and
// its symbols to the phoneme callback when asked. False when the utterance
// ends here, with the status to return in *status: when section 5 runs out
// of elements the phrase is read again word by word (0), unless that is
// being done already: a word that does not fit even alone would be met again
// and again, so the scanner spells it instead (0x40). In transcription-only
// output the utterance ends here and its text is let go (0).
bool prepare_utterance(tts_context *ctx, uint16_t *status, bool report_symbols = true) {
  if (ctx->section[5] && (*status = cw_run_section(ctx, 5))) {
    if (tp_pool_empty(*status)) {
      tpe_release_all(ctx);
      if (!(ctx->word_state & 2)) {
        start_rescan(ctx);
        *status = 0;
      }
    }
    return false;
  }
  if ((ctx->output_flags & 5) && report_symbols)
    tpe_to_string(ctx, ctx->pending.head.next, &ctx->pending.tail, nullptr, 0);
  if (ctx->output_flags & 4) {
    tpe_release_all(ctx);
    drop_read_text(ctx);
    *status = 0;
    return false;
  }
  return true;
}

// Appends "@." to the word on the pending list; when the pool cannot hold
// it, the earlier words of the phrase are given up for it. On failure the
// pending list is released and the status returned.
uint16_t append_word_marker(tts_context *ctx) {
  const uint16_t status = append_or_undo(ctx, tp_word_marker);
  if (status == 0) return 0;
  if (!is_empty(ctx->saved)) {
    tpe_release_saved(ctx);
    ctx->word_state |= 1;
    if (append_or_undo(ctx, tp_word_marker) == 0) return 0;
  }
  tpe_release_pending(ctx);
  return status;
}

// The word is on the saved list (after the earlier words of the phrase) and
// a copy of it is to go on the pending list, but the pool cannot hold it: the
// earlier words are given up (overflow seen) and the copy is made again.
// 0x40 when the word is all the phrase has or the copy still fails (both
// lists are then released).
uint16_t give_up_phrase_and_copy(tts_context *ctx) {
  if (ctx->saved.head.next == ctx->saved_boundary) {
    tpe_release_all(ctx);
    return TP_POOL_EMPTY;
  }
  tpe_restore(ctx);
  tpe_release_saved(ctx);
  ctx->word_state |= 1;
  tpe_save(ctx);
  if (tpe_copy_saved(ctx) == 0) return 0;
  tpe_release_all(ctx);
  return TP_POOL_EMPTY;
}

// Copies [first, end) into `out` (size bytes) with a terminating zero; false
// when it does not fit.
bool copy_text(char *out, size_t size, const char *first, const char *end) {
  if (end < first) end = first;
  const size_t n = static_cast<size_t>(end - first);
  if (n >= size) return false;
  std::memcpy(out, first, n);
  out[n] = 0;
  return true;
}

}  // namespace

uint16_t tp_convert(tts_context *ctx, int32_t separators, const char *first, const char *end) {
  const uint16_t status = tps_to_elements(ctx, separators, first, end);
  if (tp_pool_empty(status)) tpe_release_pending(ctx);  // no half-converted piece is left behind
  return status;
}

uint16_t cw_run_section(tts_context *ctx, int32_t section) {
  const uint8_t *program = section >= 0 && section < TTS_SECTIONS ? ctx->section[section] : nullptr;
  if (!program) return 0;
  if (section == 2)
    for (int32_t i = 0; i < 10; ++i) ctx->cw.var[i] = ctx->var_preset[i];
  const uint16_t status = cw_run(ctx, program);
  if (status) tpe_release_pending(ctx);
  return status;
}

uint16_t tp_word(tts_context *ctx, uint8_t *first, uint8_t *end) {
  if ((ctx->mode & 8) && (ctx->word_state & 1)) return 0;  // the rest of an overflowed phrase is skipped
  if (end < first) end = first;
  const ptrdiff_t length = end - first;
  // The word as it stands in the buffer, for the lookup callback.
  char word[kLetterMax + 1];
  if (!copy_text(word, sizeof word, reinterpret_cast<const char *>(first), reinterpret_cast<const char *>(end)))
    return TP_WORD_TOO_LONG;

  if (ctx->lookup_cb) {
    const char *replacement = nullptr;
    const int16_t r = ctx->lookup_cb(ctx->user, word, &replacement);
    // A replacement equal to the word would be looked up and replaced again
    // for ever: it leaves the word alone.
    if (r >= 1 && replacement && !(r == 1 && std::strcmp(replacement, word) == 0)) {
      const size_t n = std::strlen(replacement);
      const ptrdiff_t escapes = r == 2 ? 2 : 0;
      // Room below the limit: the replacement must leave the write position
      // below it, or nothing changes (0x71).
      const ptrdiff_t bound = (ctx->text_limit - ctx->text_write) + length - escapes;
      if (bound <= 0 || n >= static_cast<size_t>(bound)) return TP_NO_ROOM;
      const ptrdiff_t d = static_cast<ptrdiff_t>(n) + escapes - length;
      std::memmove(end + d, end, static_cast<size_t>(ctx->text_write - end));
      uint8_t *out = first;
      if (r == 2) *out++ = ctx->escape_char;
      std::memcpy(out, replacement, n);
      if (r == 2) out[n] = ctx->escape_char;
      ctx->text_write += d;
      ctx->text_read = ctx->token_start;
      return 0;
    }
  }

  // The letters: 8-bit characters through the input map and their digraphs,
  // then upper case.
  char letters[kLetterMax];
  int32_t n = 0;
  for (const uint8_t *p = first; p < end; ++p) {
    uint8_t c[2] = {*p, 0};
    if (*p >= 128) {
      const uint8_t m = tts_map_char(ctx, *p);
      if (m == 0) continue;
      c[0] = m;
      if (m >= 128) {
        c[0] = tts_digraph(ctx, m);
        c[1] = tts_digraph(ctx, static_cast<uint8_t>(m - 128));
      }
    }
    for (uint8_t x : c) {
      if (!x) continue;
      if (n == kLetterMax) return TP_WORD_TOO_LONG;
      letters[n++] = static_cast<char>(x >= 'a' && x <= '}' ? x & 0x5F : x);
    }
  }
  if (n == kLetterMax) return TP_WORD_TOO_LONG;
  letters[n] = 0;

  uint16_t status = tp_lexword(ctx, letters);
  if (status != TP_NOT_IN_LEXICON) return status;
  if ((status = tp_convert(ctx, 1, letters, letters + n))) return status;
  if (ctx->section[3] && ctx->section[4]) {
    status = tp_word_split(ctx);
    if (status == TP_SPLIT_DONE) return tp_word_end(ctx);
    if (tp_pool_empty(status)) return status;
    if (status) {
      // An error in the split rules is reported, and the word is read as a
      // word that is not split: its letters go to the letter rules.
      report(ctx, status);
      tpe_release_pending(ctx);
      if ((status = tp_convert(ctx, 1, letters, letters + n))) return status;
    }
  }
  // The library takes the symbol text of a word only when all of it fits
  // its 44 characters: its answer replaces every letter of the word, so a
  // cut text would lose the rest. A longer word goes to the letter rules.
  char symbols[kWordSymbols];
  if (ctx->langlib) tpe_to_string(ctx, ctx->pending.head.next, &ctx->pending.tail, symbols, sizeof symbols);
  if (ctx->langlib && std::strlen(symbols) < kSymbolText) {
    // The result belongs to the library and is read in place, once converted.
    const char *result = ctx->langlib(ctx->user, symbols, 0);
    if (result) {
      if ((ctx->output_flags & 8) && ctx->phoneme_cb) ctx->phoneme_cb(ctx->user, result);
      tpe_release_pending(ctx);
      if ((status = tp_convert(ctx, 1, result, result + std::strlen(result)))) return status;
    }
  }
  status = cw_run_section(ctx, 0);
  if (status == 0) return tp_word_end(ctx);
  if (!tp_pool_empty(status)) return status;
  // The pool ran out in the letter rules: without earlier words to give up
  // the word cannot be spoken; otherwise the phrase is marked as overflowed
  // and the word is tried alone.
  const bool had_phrase = !is_empty(ctx->saved);
  tpe_release_all(ctx);
  if (!had_phrase) return status;
  ctx->word_state |= 1;
  tp_convert(ctx, 1, letters, letters + n);
  if ((status = cw_run_section(ctx, 0))) {
    tpe_release_all(ctx);
    return status;
  }
  return tp_word_end(ctx);
}

uint16_t tp_word_split(tts_context *ctx) {
  // The word moves to the saved list; the split rules work on a copy.
  tpe_save(ctx);
  uint16_t status = tpe_copy_saved(ctx) == 0 ? 0 : give_up_phrase_and_copy(ctx);
  if (status) return status;
  status = cw_run_section(ctx, 3);
  if (tp_pool_empty(status)) {
    if ((status = give_up_phrase_and_copy(ctx))) return status;
    status = cw_run_section(ctx, 3);
    if (tp_pool_empty(status)) {
      // The word alone does not fit: nothing of it stays on either list (the
      // scanner spells it, or the re-scan reads it again).
      tpe_release_all(ctx);
      return status;
    }
  }
  if (status) {
    tpe_restore(ctx);  // a rule error: the word's letters back on the pending list, the phrase as it was
    return status;
  }
  // What the split rules made of the copy: separator, marked letters,
  // separator. A text longer than 44 characters is not split: cut, it would
  // lose the end of the word.
  char text[kWordSymbols];
  tpe_to_string(ctx, ctx->pending.head.next, &ctx->pending.tail, text, sizeof text);
  tpe_release_pending(ctx);
  tpe_restore(ctx);
  if (std::strlen(text) >= kSymbolText) return 0;

  size_t length = std::strlen(text);
  const char *eq = std::strchr(text, '=');
  const char *dash = std::strchr(text, '-');
  if (!eq && !dash) return 0;
  if (eq && dash && dash < eq) return 0;  // a suffix mark before the prefix mark splits nothing
  char prefix[kSymbolText] = "";
  char stem[kSymbolText] = "";
  char suffix[kSymbolText] = "";
  if (dash) copy_text(suffix, sizeof suffix, dash, text + length);
  const char *body = length > 0 ? text + 1 : text;  // after the opening separator
  if (!eq) {
    copy_text(stem, sizeof stem, body, dash);
  } else if (!dash) {
    if (length > 0) text[--length] = 0;  // the closing separator
    copy_text(prefix, sizeof prefix, text, eq + 1);
    copy_text(stem, sizeof stem, eq + 1, text + length);
  } else {
    char joined[kSymbolText];
    copy_text(joined, sizeof joined, body, eq);
    const size_t k = std::strlen(joined);
    copy_text(joined + k, sizeof joined - k, eq + 1, dash);
    if (lex_find(ctx, joined)) {
      copy_text(stem, sizeof stem, joined, joined + std::strlen(joined));
    } else {
      copy_text(prefix, sizeof prefix, text, eq + 1);
      copy_text(stem, sizeof stem, eq + 1, dash);
    }
  }
  const char *t = lex_find(ctx, stem);
  if (!t) return 0;  // no split: the letters stay on the pending list
  tpe_release_pending(ctx);
  if ((status = tp_convert(ctx, 0, prefix, prefix + std::strlen(prefix)))) return status;
  if ((status = tp_convert(ctx, 1, t, t + lex_length(t)))) return status;
  if ((status = tp_convert(ctx, 0, suffix, suffix + std::strlen(suffix)))) return status;
  if ((status = cw_run_section(ctx, 4))) return status;
  return TP_SPLIT_DONE;
}

uint16_t tp_string(tts_context *ctx, uint8_t *first, uint8_t *end) {
  if ((ctx->mode & 8) && (ctx->word_state & 1)) return 0;
  if (end < first) end = first;
  if (ctx->charset & 3)
    for (uint8_t *p = first; p < end; ++p)
      if (*p >= 128) *p = tts_map_char(ctx, *p);
  const char *f = reinterpret_cast<const char *>(first);
  const char *e = reinterpret_cast<const char *>(end);
  uint16_t status = tp_convert(ctx, 1, f, e);
  if (status) return status;
  status = cw_run_section(ctx, 1);
  if (status == 0) return tp_word_end(ctx);
  if (!tp_pool_empty(status) || is_empty(ctx->saved)) return status;
  tpe_release_saved(ctx);
  ctx->word_state |= 1;
  tp_convert(ctx, 1, f, e);
  if ((status = cw_run_section(ctx, 1))) {
    tpe_release_all(ctx);
    return status;
  }
  return tp_word_end(ctx);
}

uint16_t tp_word_end(tts_context *ctx) {
  ctx->word_length = static_cast<int16_t>((ctx->text_read - ctx->token_start) - 1);
  ctx->saved_boundary = nullptr;
  if (ctx->word_cb) ctx->word_cb(ctx->user, ctx->word_length);
  for (phoneme_element *e = ctx->pending.head.next; e != &ctx->pending.tail; e = e->next) {
    e->mark_hi = ctx->marker_hi;
    e->mark_lo = ctx->marker_lo;
    e->word_length = ctx->word_length;
  }
  if ((ctx->mode & 8) && ctx->word_state == 0) tpe_save(ctx);  // the word joins the phrase
  if (!(ctx->mode & 4) && !(ctx->word_state & 2)) {
    tpe_release_pending(ctx);
    return 0;
  }
  // The word is an utterance of its own.
  if (ctx->saved_boundary && tpe_copy_saved(ctx)) {
    tpe_restore(ctx);
    tpe_release_saved(ctx);
    ctx->word_state |= 1;
  }
  uint16_t status = append_word_marker(ctx);
  if (status) return status;
  if (!prepare_utterance(ctx, &status)) return status;
  status = cw_run_section(ctx, 2);
  if (tp_pool_empty(status) && ctx->saved_boundary) {
    // The phrase rules ran out on the copy: the earlier words are given up
    // and the word itself becomes the utterance, made as the copy was (end
    // marker and section 5; its symbols have been reported already).
    tpe_restore(ctx);
    ctx->word_state |= 1;
    tpe_release_saved(ctx);
    if ((status = append_word_marker(ctx))) return status;
    if (!prepare_utterance(ctx, &status, false)) return status;
    status = cw_run_section(ctx, 2);
  }
  if (status) return status;
  if (!(ctx->mode & 8)) drop_read_text(ctx);
  stamp_last(ctx);
  return static_cast<uint16_t>(op_start(ctx));
}

uint16_t tp_phrase_end(tts_context *ctx, uint8_t terminator) {
  if (!(ctx->mode & 8)) {  // words were spoken one by one
    ctx->word_state &= static_cast<uint8_t>(~2);
    drop_read_text(ctx);
    return 0;
  }
  if (ctx->word_state & 2) {  // the re-scan has reached the phrase end
    ctx->word_state &= static_cast<uint8_t>(~2);
    drop_read_text(ctx);
    return 0;
  }
  if (ctx->word_state & 1) {  // overflow: read the phrase again, word by word
    ctx->word_state &= static_cast<uint8_t>(~1);
    start_rescan(ctx);
    return 0;
  }
  // The collected phrase becomes the pending list.
  tpe_release_pending(ctx);
  ctx->saved_boundary = is_empty(ctx->saved) ? nullptr : ctx->saved.head.next;
  tpe_restore(ctx);

  char marker[4] = {0, 0, 0, 0};
  const char *text = marker;
  if (terminator == 23) {
    text = tp_end_of_text_marker;
  } else if (terminator == 0) {
    text = tp_spell_marker;
  } else {
    int32_t n = 0;
    if (ctx->terminator) marker[n++] = '@', marker[n++] = '@';
    marker[n] = static_cast<char>(terminator);
  }
  if (!(ctx->output_flags & 4) && append_or_undo(ctx, text)) {
    tpe_release_all(ctx);
    start_rescan(ctx);
    return 0;
  }
  uint16_t status = 0;
  if (!prepare_utterance(ctx, &status)) return status;
  if ((status = cw_run_section(ctx, 2))) {
    if (!tp_pool_empty(status)) return status;
    tpe_release_all(ctx);
    start_rescan(ctx);
    return 0;
  }
  stamp_last(ctx);
  ctx->word_state = 0;
  drop_read_text(ctx);
  return static_cast<uint16_t>(op_start(ctx));
}
