// Words and phrases: the core lexicon, lexicon words, spelled characters,
// word ends and phrase ends.
#pragma once

#include <cstdint>

struct tts_context;

// Statuses of the word and phrase operations (16-bit; 0 is done).
enum : uint16_t {
  TP_POOL_EMPTY = 0x40,   // the 0x40 group (status & 0xF0): the element pool ran out
  TP_NOT_IN_LEXICON = 0x73,
};

// The transcription of `key` in the bound image's core lexicon, or null (also
// for a null or empty key, or when no image is bound). It points into the
// image; its symbols end at a zero byte or, in the block form, at the entry's
// 0x7F: take its length with lex_length.
const char *lex_find(tts_context *ctx, const char *key);
// Length of a transcription returned by lex_find.
int32_t lex_length(const char *transcription);

// Speaks `key` from the core lexicon: its transcription becomes elements
// (with separators) and the word ends. 0x73 when the key is not there.
uint16_t tp_lexword(tts_context *ctx, const char *key);

// Speaks one character from the text buffer through the core lexicon. With
// `alone` set the phrase ends after it.
uint16_t tps_spell_char(tts_context *ctx, uint8_t character, int32_t alone);

// Ends a word: stamps the pending elements with the marker and word length,
// adds the word to the phrase being collected.
uint16_t tp_word_end(tts_context *ctx);
// Ends a phrase: terminator 0 after a character spoken in spell-all mode, 23
// at the end of the text, else the terminating character.
uint16_t tp_phrase_end(tts_context *ctx, uint8_t terminator);
