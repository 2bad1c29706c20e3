// Text scanner: the input filter, the text buffer and its compaction, the
// thirteen scanner states, spell-all mode and in-text markers.
#include "tpchar.h"

#include <cstring>

#include "opstart.h"
#include "tpelem.h"
#include "tpstr.h"
#include "ttsctx.h"
#include "ttsrules.h"

namespace {

// Class bits the scanner tests.
enum : uint16_t {
  kIgnore = 0x0001,
  kBlank = 0x0002,
  kLineEnd = 0x0004,
  kTerminator = 0x0010,
  kJoiner = 0x0040,
  kDigit = 0x0080,
  kAlone = 0x0100,
  kLetter = 0x0200,
  kEndsToken = kLetter | kAlone | kBlank | kIgnore | kTerminator,
};

constexpr uint8_t kEndOfText = 23;
constexpr uint8_t kCarriageReturn = 13;
constexpr int32_t kFewFree = 40;  // a line end with fewer free elements ends the phrase

uint16_t class_of(const tts_context *ctx, uint8_t c) { return c >= 128 ? tts_class(ctx, c) : ctx->char_class[c]; }

uint8_t *buffer_end(tts_context *ctx) { return ctx->text + TTS_TEXT_BUFFER; }

void report(tts_context *ctx, uint16_t status) {
  if (status && ctx->error_cb) ctx->error_cb(ctx->user, status);
}

// Removes the byte at p; the bytes after it move down.
void remove_at(tts_context *ctx, uint8_t *p) {
  if (p >= ctx->text_write) return;
  std::memmove(p, p + 1, static_cast<size_t>(ctx->text_write - p - 1));
  --ctx->text_write;
}

// Inserts c at p; the bytes from p move up. False when the buffer is full.
bool insert_at(tts_context *ctx, uint8_t *p, uint8_t c) {
  if (ctx->text_write >= buffer_end(ctx)) return false;
  std::memmove(p + 1, p, static_cast<size_t>(ctx->text_write - p));
  *p = c;
  ++ctx->text_write;
  return true;
}

bool in_phonetic_text(const tts_context *ctx) {
  return ctx->scan_state == TPC_PHONETIC || ctx->scan_state == TPC_SPELL_PHONETIC;
}

// Drops the text before the keep-from position. Every position keeps its
// place relative to the kept text (one before it goes to the buffer start).
// When the kept text lies inside phonetic text, an escape character is put in
// front of it, so that reading the phrase again from the buffer start enters
// phonetic text (spelled or not) as the first reading did.
void compact(tts_context *ctx) {
  uint8_t *keep = ctx->keep_from;
  const bool phonetic = in_phonetic_text(ctx) && keep > ctx->text;
  if (keep > ctx->text) ctx->phrase_spelled = phonetic && ctx->scan_state == TPC_SPELL_PHONETIC;
  uint8_t *dest = ctx->text + (phonetic ? 1 : 0);
  const size_t n = static_cast<size_t>(ctx->text_write - keep);
  std::memmove(dest, keep, n);
  if (phonetic) ctx->text[0] = ctx->escape_char;
  auto moved = [&](uint8_t *p) { return dest + (p > keep ? p - keep : 0); };
  ctx->text_read = moved(ctx->text_read);
  ctx->token_start = moved(ctx->token_start);
  ctx->text_write = dest + n;
  ctx->keep_from = ctx->text;
  ctx->compact_wanted = 0;
}

// A step that started a re-scan of the phrase has set the start state with
// the read position at the buffer start.
bool rescan_started(const tts_context *ctx) {
  return ctx->scan_state == TPC_START && ctx->text_read == ctx->text && ctx->token_start == ctx->text;
}

// A phrase that outgrows the buffer is cut: a '.' goes in before the last
// stored byte, which is then read after it. Only new text is cut so, the
// byte being read now; while the phrase is read again from the buffer start,
// its end is already there.
bool cut_before_last(tts_context *ctx) {
  uint8_t *w = ctx->text_write;
  if (w < ctx->text_limit || ctx->text_read != w - 1 || w + 1 > buffer_end(ctx)) return false;
  w[0] = w[-1];
  w[-1] = '.';
  ++ctx->text_write;
  return true;
}

// In phonetic text a cut goes before a byte that is neither a terminator nor
// the escape character (either ends the phrase or the phonetic text anyway).
bool cut_phonetic_text(tts_context *ctx) {
  const uint8_t last = ctx->text_write[-1];
  if (ctx->text_write == ctx->text || last == ctx->escape_char || (class_of(ctx, last) & kTerminator)) return false;
  return cut_before_last(ctx);
}

// ---- States -------------------------------------------------------------------

uint16_t tpc_state_start(tts_context *ctx) {
  uint8_t ch;
  for (;;) {
    const uint8_t *p = ctx->text_read;
    ch = *p;
    if (ch == kCarriageReturn && p != ctx->text && ctx->saved.head.next != &ctx->saved.tail) {
      if (p[-1] == kCarriageReturn)
        ch = '.';  // an empty line ends the phrase
      else if (tps_free_count(ctx) < kFewFree)
        ch = kEndOfText;  // end the phrase before the pool runs out
    }
    // A full buffer ends the phrase: a space and a '.' go in before the last
    // stored byte, and the byte is read again. Only new text is cut so: while
    // the phrase is read again from the buffer start, its end is already there.
    uint8_t *w = ctx->text_write;
    if (w >= ctx->text_limit && ctx->text_read == w - 1 && w[-2] != '.' && w + 2 <= buffer_end(ctx)) {
      w[1] = w[-1];
      w[-1] = ' ';
      w[0] = '.';
      ctx->text_write += 2;
      continue;
    }
    break;
  }
  const bool at_start = ctx->text_read == ctx->text;
  ctx->token_start = ctx->text_read++;
  if (ch == ctx->escape_char) {
    // The escape character that compaction put in front of spelled phonetic
    // text opens it as spelled text again.
    ctx->token_start = ctx->text_read;
    ctx->scan_state = at_start && ctx->phrase_spelled ? TPC_SPELL_PHONETIC : TPC_PHONETIC;
    return 0;
  }
  if (ch == kEndOfText) return tp_phrase_end(ctx, kEndOfText);
  uint16_t cls = class_of(ctx, ch);
  if (cls & kIgnore) return 0;
  if (cls & kLineEnd) {
    ch = ' ';
    cls = class_of(ctx, ch);
  }
  if (cls & kAlone) return tps_spell_char(ctx, ch, 0);
  if (cls & kTerminator) return tp_phrase_end(ctx, ch);
  --ctx->text_read;
  ctx->scan_state = (cls & kLetter) ? TPC_WORD : TPC_TOKEN;
  return 0;
}

uint16_t tpc_state_phonetic(tts_context *ctx) {
  // Phonetic words are cut into phrases at the limit as plain text is: at
  // the start of a word.
  if (ctx->text_read == ctx->token_start) cut_phonetic_text(ctx);
  uint8_t *at = ctx->text_read++;
  const uint8_t ch = *at;
  const uint16_t cls = class_of(ctx, ch);
  if ((cls & (kBlank | kTerminator | kIgnore)) || ch == ctx->escape_char) {
    // The phonetic word [token start, ch) ends.
    // An empty one (two delimiters in a row) is no word.
    uint16_t status = 0;
    if (at > ctx->token_start && !((ctx->mode & 8) && (ctx->word_state & 1))) {
      status = tp_convert(ctx, 1, reinterpret_cast<const char *>(ctx->token_start), reinterpret_cast<const char *>(at));
      if (status == 0) status = tp_word_end(ctx);
    }
    if (tp_pool_empty(status)) {
      // When the phrase has given up its earlier words, the rest of it is
      // skipped and read again word by word from its start: the phonetic
      // words are read on as words. Otherwise this word is spelled.
      if (!((ctx->mode & 8) && (ctx->word_state & 1))) {
        ctx->scan_state = TPC_SPELL_PHONETIC;
        ctx->text_read = ctx->token_start;
        return 0;
      }
      status = 0;
    }
    if (ch == ctx->escape_char) {
      ctx->scan_state = TPC_START;
      return status;
    }
    if (rescan_started(ctx)) return status;  // the terminator is read again
    if (cls & kTerminator) {
      const uint16_t end = tp_phrase_end(ctx, ch);
      ctx->token_start = ctx->text_read;  // the next phonetic word begins after the terminator
      return status ? status : end;
    }
    ctx->token_start = ctx->text_read;
    return status;
  }
  if (ch >= 128) {
    // An 8-bit character stands for its digraph (or its 7-bit form).
    remove_at(ctx, at);
    ctx->text_read = at;
    const uint8_t m = tts_map_char(ctx, ch);
    uint8_t c[2] = {m, 0};
    if (m >= 128) {
      c[0] = tts_digraph(ctx, m);
      c[1] = tts_digraph(ctx, static_cast<uint8_t>(m - 128));
    }
    for (uint8_t x : c)
      if (x && insert_at(ctx, ctx->text_read, x)) ++ctx->text_read;
  }
  if (ctx->text_read - ctx->token_start + 1 > TPC_PIECE_MAX) {
    ctx->text_read = ctx->token_start;
    ctx->scan_state = TPC_SPELL_PHONETIC;
    return tps_spell_char(ctx, ctx->escape_char, 0);
  }
  return 0;
}

// State 2: phonetic text spelled up to its closing escape character. A
// terminator, or a cut at the limit, ends the phrase; the text after it is
// still phonetic text, spelled, so the closing escape character closes it
// (and never opens phonetic text in the plain text after it).
uint16_t tpc_state_spell_phonetic(tts_context *ctx) {
  cut_phonetic_text(ctx);
  const uint8_t ch = *ctx->text_read++;
  const uint16_t cls = class_of(ctx, ch);
  if (ch == ctx->escape_char) {
    ctx->scan_state = TPC_START;
    return tps_spell_char(ctx, ch, 0);
  }
  if (cls & kTerminator) return tp_phrase_end(ctx, ch);
  if (cls & kIgnore) return 0;
  return tps_spell_char(ctx, ch, 0);
}

// After a word or token was handed on: a pool that cannot hold it makes the
// scanner spell it from its start (in `spell_state`); otherwise the start
// state reads on, and the status is the step's.
uint16_t after_piece(tts_context *ctx, uint16_t status, uint8_t spell_state) {
  if (tp_pool_empty(status)) {
    ctx->scan_state = spell_state;
    ctx->text_read = ctx->token_start;
    return 0;
  }
  ctx->scan_state = TPC_START;
  return status;
}

uint16_t end_word(tts_context *ctx, uint8_t *end) {
  return after_piece(ctx, tp_word(ctx, ctx->token_start, end), TPC_SPELL_WORD);
}

uint16_t tpc_state_word(tts_context *ctx) {
  const uint8_t ch = *ctx->text_read++;
  // A hyphen that begins a word (in a language whose letters include it) is
  // a letter of the word: ending the word before it would end an empty word
  // and read the same hyphen again for ever.
  if (ch == '-' && ctx->text_read - 1 != ctx->token_start) {
    ctx->scan_state = TPC_HYPHEN;
    return 0;
  }
  if (class_of(ctx, ch) & kLetter) {
    if (ctx->text_read - ctx->token_start > TPC_PIECE_MAX) {
      ctx->text_read = ctx->token_start;
      ctx->scan_state = TPC_SPELL_WORD;
    }
    return 0;
  }
  --ctx->text_read;
  return end_word(ctx, ctx->text_read);
}

// States 4 and 5: the byte after a hyphen inside a word (not consumed).
uint16_t tpc_state_hyphen(tts_context *ctx) {
  uint8_t *at = ctx->text_read;
  const uint16_t cls = class_of(ctx, *at);
  if ((cls & kLetter) || ctx->scan_state == TPC_AFTER_HYPHEN) {
    if (ctx->scan_state == TPC_HYPHEN) {
      const uint16_t status = tp_word(ctx, ctx->token_start, at - 1);  // the part before the hyphen
      if (status) return after_piece(ctx, status, TPC_SPELL_WORD);
      if (ctx->text_read == ctx->token_start) {  // replaced, or read again from the phrase start
        ctx->scan_state = TPC_START;
        return 0;
      }
      ctx->scan_state = TPC_AFTER_HYPHEN;
      if (ctx->utterance_status == 0xFF) return 0;  // the word's utterance waits; the hyphen follows
    }
    // The hyphen goes to the token rules as "hy"; the rest is a new word.
    uint8_t hy[2] = {'h', 'y'};
    const uint16_t status = tp_string(ctx, hy, hy + 2);
    if (tp_pool_empty(status)) return after_piece(ctx, status, TPC_SPELL_WORD);
    if (rescan_started(ctx)) return status;
    ctx->scan_state = TPC_WORD;
    ctx->token_start = ctx->text_read;
    return status;
  }
  if (cls & kLineEnd) {
    remove_at(ctx, at);
    --ctx->text_read;  // onto the hyphen
    if (ctx->mode & 0x10) {
      *ctx->text_read = 10;  // the word ends at the line end
      ctx->scan_state = TPC_WORD;
    } else {
      remove_at(ctx, ctx->text_read);  // the parts join
      ctx->scan_state = TPC_LINE_END;
    }
    return 0;
  }
  --ctx->text_read;  // onto the hyphen, which is read again by the start state
  return end_word(ctx, ctx->text_read);
}

uint16_t tpc_state_line_end(tts_context *ctx) {
  if (class_of(ctx, *ctx->text_read) & (kLineEnd | kBlank))
    remove_at(ctx, ctx->text_read);
  else
    ctx->scan_state = TPC_WORD;  // the word goes on after the line break
  return 0;
}

uint16_t tpc_state_spell_word(tts_context *ctx) {
  const uint8_t ch = *ctx->text_read++;
  if (ch != ctx->escape_char && ((class_of(ctx, ch) & kLetter) || ch == '-')) return tps_spell_char(ctx, ch, 0);
  ctx->scan_state = TPC_START;
  --ctx->text_read;
  return 0;
}

uint16_t end_token(tts_context *ctx, uint8_t *end) {
  return after_piece(ctx, tp_string(ctx, ctx->token_start, end), TPC_SPELL_TOKEN);
}

void check_token_length(tts_context *ctx) {
  if (ctx->text_read - ctx->token_start > TPC_PIECE_MAX) {
    ctx->text_read = ctx->token_start;
    ctx->scan_state = TPC_SPELL_TOKEN;
  }
}

// A token never ends before its first byte: the start state has taken that
// byte as the beginning of a token, so a blank or a joiner there belongs to it
// (ending the token before it would read the same byte again for ever).
bool first_of_token(const tts_context *ctx) { return ctx->text_read - 1 == ctx->token_start; }

uint16_t tpc_state_other(tts_context *ctx) {
  const uint8_t ch = *ctx->text_read++;
  const uint16_t cls = class_of(ctx, ch);
  if (!first_of_token(ctx)) {
    if (cls & kJoiner) {
      ctx->scan_state = TPC_JOINER;
      return 0;
    }
    if ((cls & kEndsToken) || ch == ctx->escape_char) {
      --ctx->text_read;
      return end_token(ctx, ctx->text_read);
    }
  }
  check_token_length(ctx);
  return 0;
}

// State 9: the byte after a joiner inside a token (not consumed).
uint16_t tpc_state_9(tts_context *ctx) {
  if (class_of(ctx, *ctx->text_read) & kDigit) {
    ++ctx->text_read;
    ctx->scan_state = TPC_TOKEN;
    check_token_length(ctx);
    return 0;
  }
  --ctx->text_read;  // onto the joiner, which is read again by the start state
  return end_token(ctx, ctx->text_read);
}

// State 10: a token spoken character by character.
uint16_t tpc_state_10(tts_context *ctx) {
  const uint8_t ch = *ctx->text_read++;
  const uint16_t cls = class_of(ctx, ch);
  // A joiner that begins the token has no digit before it to join: it is
  // spoken as it is (stepping back onto it would spell the token for ever).
  if ((cls & kJoiner) && !first_of_token(ctx)) {
    ctx->scan_state = TPC_SPELL_JOINER;
    return 0;
  }
  if (((cls & kEndsToken) || ch == ctx->escape_char) && !first_of_token(ctx)) {
    ctx->scan_state = TPC_START;
    --ctx->text_read;
    return 0;
  }
  return tps_spell_char(ctx, ch, 0);
}

// State 11: the byte after a joiner while a token is spelled.
uint16_t tpc_state_11(tts_context *ctx) {
  const uint8_t ch = *ctx->text_read++;
  if (class_of(ctx, ch) & kDigit) {
    const uint8_t joiner = ctx->text_read - ctx->text >= 2 ? ctx->text_read[-2] : ch;
    const uint16_t status = tps_spell_char(ctx, joiner, 0);
    ctx->scan_state = TPC_SPELL_TOKEN;
    if (status) {
      --ctx->text_read;  // the digit is spelled next
      return status;
    }
    return tps_spell_char(ctx, ch, 0);
  }
  ctx->scan_state = TPC_START;
  ctx->text_read = ctx->text_read - ctx->text >= 2 ? ctx->text_read - 2 : ctx->text;  // onto the joiner
  return 0;
}

// State 12: the three bytes after the mark character give the marker.
uint16_t tpc_state_mark(tts_context *ctx) {
  ++ctx->text_read;
  if (ctx->text_read - ctx->token_start < 4) return 0;
  const uint8_t *b = ctx->token_start;
  ctx->marker_hi = b[1];
  ctx->marker_lo = static_cast<uint16_t>(b[2] << 8 | b[3]);
  ctx->scan_state = TPC_START;
  return 0;
}

uint16_t run_state(tts_context *ctx) {
  switch (ctx->scan_state) {
    case TPC_START:
      return tpc_state_start(ctx);
    case TPC_PHONETIC:
      return tpc_state_phonetic(ctx);
    case TPC_SPELL_PHONETIC:
      return tpc_state_spell_phonetic(ctx);
    case TPC_WORD:
      return tpc_state_word(ctx);
    case TPC_HYPHEN:
    case TPC_AFTER_HYPHEN:
      return tpc_state_hyphen(ctx);
    case TPC_LINE_END:
      return tpc_state_line_end(ctx);
    case TPC_SPELL_WORD:
      return tpc_state_spell_word(ctx);
    case TPC_TOKEN:
      return tpc_state_other(ctx);
    case TPC_JOINER:
      return tpc_state_9(ctx);
    case TPC_SPELL_TOKEN:
      return tpc_state_10(ctx);
    case TPC_SPELL_JOINER:
      return tpc_state_11(ctx);
    case TPC_MARKER:
      return tpc_state_mark(ctx);
    default:
      ctx->scan_state = TPC_START;
      return 0;
  }
}

// The answer once an utterance may have completed.
int16_t utterance_answer(tts_context *ctx, bool ready) {
  if (ctx->utterance_status == 0xFF) return TPC_WAIT;
  if (ctx->utterance_status == 1) {
    ctx->utterance_status = 0;
    return TPC_READY;
  }
  return ready ? TPC_READY : TPC_MORE;
}

// Spell-all mode: every byte is spoken on its own as a phrase; the mark
// character and the three bytes after it set the marker.
int16_t spell_all(tts_context *ctx, uint8_t ch) {
  const bool taken = ch >= 128 || (ch >= 8 && ch <= 13) || (ch >= 32 && ch <= 127) || (ch != 0 && ch == ctx->mark_char);
  if (!taken) return TPC_MORE;
  if (ctx->scan_state == TPC_MARKER) {
    if (ctx->text_write >= buffer_end(ctx))
      ctx->scan_state = TPC_START;  // cannot happen: a marker is 4 bytes
    else {
      *ctx->text_write++ = ch;
      return static_cast<int16_t>(tpc_state_mark(ctx));
    }
  }
  ctx->text[0] = ch;
  ctx->text_read = ctx->token_start = ctx->text;
  if (ch == ctx->mark_char) {
    ctx->text_write = ctx->text + 1;
    ctx->scan_state = TPC_MARKER;
    return static_cast<int16_t>(tpc_state_mark(ctx));
  }
  ctx->text_write = ctx->text;
  ctx->mode |= 8;  // the character is collected as a phrase of its own
  const uint16_t status = tps_spell_char(ctx, ch, 1);
  ctx->mode &= static_cast<uint16_t>(~8);
  report(ctx, status);
  return utterance_answer(ctx, false);
}

bool taken_by_filter(const tts_context *ctx, uint8_t ch) {
  if (ch >= 128 || (ch >= 32 && ch <= 127)) return true;
  if (ch == 8 || ch == 9 || ch == 11 || ch == 12 || ch == 13) return true;
  return (ch != 0 && ch == ctx->mark_char) || ch == ctx->escape_char || ch == kEndOfText;
}

}  // namespace

int16_t tpc_put_char(tts_context *ctx, uint8_t character) {
  if (!ctx->image) return TPC_MORE;
  bool ready = true;  // a byte stored earlier completes an utterance that has now started
  if (ctx->utterance_status != 0) {
    // An utterance waits for the output: try to start it again.
    const int16_t s = op_start(ctx);
    if (s == 0 && ctx->utterance_status == 0xFF) return TPC_WAIT;
    ctx->utterance_status = 0;
    if (s != 0) {
      // Nothing was left to start (the text side was reset, or the utterance
      // had nothing to say): the wait is over all the same.
      report(ctx, static_cast<uint16_t>(s));
      ready = false;
    }
    if (!ctx->char_stored) return ready ? TPC_READY : TPC_MORE;  // this byte was read before
  }
  if (!ctx->output_running && ctx->output.head.next != &ctx->output.tail)
    tpe_release(ctx, ctx->output.head.next, &ctx->output.tail);  // the utterance spoken last
  if (ctx->mode & 1) return spell_all(ctx, character);
  if (!taken_by_filter(ctx, character)) return TPC_MORE;
  if (ctx->compact_wanted) compact(ctx);
  if (!ctx->char_stored) {
    if (ctx->text_write >= buffer_end(ctx)) {
      // The scanner ends every piece long before the reserve is used up, so
      // this does not happen; were it to, the unread text is given up (and
      // reported) rather than every later byte refused.
      report(ctx, TP_NO_ROOM);
      tpe_release_all(ctx);
      ctx->word_state = 0;
      ctx->text_write = ctx->text_read = ctx->token_start = ctx->keep_from = ctx->text;
      ctx->compact_wanted = 0;
    }
    if (ctx->text_write == ctx->text && in_phonetic_text(ctx)) {
      // A phrase that begins in phonetic text: the buffer start says so.
      ctx->text[0] = ctx->escape_char;
      ctx->phrase_spelled = ctx->scan_state == TPC_SPELL_PHONETIC;
      ctx->text_write = ctx->text_read = ctx->token_start = ctx->text + 1;
    }
    *ctx->text_write++ = character;
  }
  while (ctx->text_read < ctx->text_write) {
    if (ctx->utterance_status == 1) break;
    if (ctx->utterance_status == 0xFF) {
      ctx->char_stored = 1;
      return TPC_WAIT;
    }
    // A phrase end that started nothing lets the scanner read on in this call:
    // its text goes now, so that the buffer start stays the phrase start.
    if (ctx->compact_wanted) compact(ctx);
    // A word or token spelled character by character can run on without a
    // phrase end: when its new text reaches the limit, the start state ends
    // the phrase there and reads on. (Spelled phonetic text is cut in its
    // own state, which it keeps.)
    const uint8_t st = ctx->scan_state;
    if (ctx->text_write >= ctx->text_limit && ctx->text_read == ctx->text_write - 1 &&
        (st == TPC_SPELL_WORD || st == TPC_SPELL_TOKEN))
      ctx->scan_state = TPC_START;
    uint16_t status = run_state(ctx);
    // A pool that ran out while a phrase was collected made it give up its
    // earlier words: it is read again word by word at its end, which is no
    // error. (A piece that does not fit alone is reported.)
    if (tp_pool_empty(status) && (ctx->mode & 8) && (ctx->word_state & 1)) status = 0;
    if (status) {
      report(ctx, status);
      break;
    }
  }
  const bool resumed = ctx->char_stored;
  ctx->char_stored = 0;
  if (ctx->utterance_status == 0xFF) {
    // The byte is stored and read, and the caller gives it again once the
    // utterance is taken or started: it must not be stored a second time.
    ctx->char_stored = 1;
    return TPC_WAIT;
  }
  return utterance_answer(ctx, resumed && ready);
}

void tpc_reset(tts_context *ctx) {
  ctx->text_write = ctx->text;
  ctx->text_read = ctx->text;
  ctx->token_start = ctx->text;
  ctx->keep_from = ctx->text;
  ctx->text_limit = ctx->text + TTS_TEXT_CAPACITY;
  ctx->marker_hi = 0;
  ctx->marker_lo = 0;
  ctx->word_state = 0;
  ctx->scan_state = TPC_START;
  ctx->phrase_spelled = 0;
  ctx->compact_wanted = 0;
  ctx->char_stored = 0;
  tpe_release_all(ctx);
}
