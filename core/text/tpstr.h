// Words and phrases: the core lexicon, user-lexicon lookup, word splitting,
// the language library, letter-to-sound and token rules, word ends, phrase
// ends and the recovery when the element pool runs out.
//
// The scanner (tpchar) hands over each word, token, phonetic word and phrase
// end. In phrase mode (mode bit 3) the words collect on the saved list and
// become one utterance at the phrase end; in word-by-word speech (mode bit 2,
// or during a re-scan) each word is an utterance of its own.
//
// Every text these operations copy goes into a fixed local buffer and is
// bounded by it; texts from outside the core (the lookup callback's
// replacement, the language library's result) are read in place up to their
// terminating zero and never copied into a buffer they might not fit.
#pragma once

#include <cstdint>

struct tts_context;

// Statuses of the word and phrase operations (16-bit; 0 is done). Rule
// program errors of the interpreter pass through unchanged.
enum : uint16_t {
  TP_POOL_EMPTY = 0x40,      // the 0x40 group (status & 0xF0): the element pool ran out
  TP_NOTHING_TO_SAY = 0x20,  // from the utterance start: nothing to start
  TP_WORD_TOO_LONG = 0x70,   // a word of 128 letters or more
  TP_NO_ROOM = 0x71,         // the text buffer has no room for a lookup replacement
  TP_NOT_IN_LEXICON = 0x73,
  TP_SPLIT_DONE = 0xF0,  // internal to word handling: the word was split and converted
};

// True for a status of the 0x40 group (the element pool ran out).
inline bool tp_pool_empty(uint16_t status) { return (status & 0xF0) == TP_POOL_EMPTY; }

// Marker strings appended as phonetic symbols.
extern const char tp_word_marker[];         // "@." after a word spoken on its own
extern const char tp_spell_marker[];        // " @." after a character in spell-all mode
extern const char tp_end_of_text_marker[];  // ",,@@." at the end of the text (code 23)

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

// A word: the bytes [first, end) of the text buffer. Looked up through the
// lookup callback (a replacement is written into the buffer and scanned again
// from the token start), then in the core lexicon; otherwise split (sections
// 3 and 4), rewritten by the language library (when its symbol text fits the
// library's 44 characters) and converted by section 0. An error in the split
// rules goes to the error callback and the word is converted unsplit.
uint16_t tp_word(tts_context *ctx, uint8_t *first, uint8_t *end);
// A digit or symbol token [first, end), converted by section 1. Bytes of 128
// or more are mapped in place through the input character set.
uint16_t tp_string(tts_context *ctx, uint8_t *first, uint8_t *end);
// Word split of the letters on the pending list: 0 not split (the letters
// stay on the pending list), TP_SPLIT_DONE split and converted, a 0x40 group
// status (nothing of the word is left on either list), or a rule error
// (the pending list holds the word's letters or nothing; the earlier words
// of the phrase are kept).
uint16_t tp_word_split(tts_context *ctx);

// Ends a word: word callback, stamps the pending elements with the marker and
// word length, adds the word to the phrase, and in word-by-word speech runs
// sections 5 and 2 and starts the word's utterance.
uint16_t tp_word_end(tts_context *ctx);
// Ends a phrase: terminator 0 after a character spoken in spell-all mode, 23
// at the end of the text, else the terminating character. Runs sections 5
// and 2 on the collected phrase and starts its utterance.
uint16_t tp_phrase_end(tts_context *ctx, uint8_t terminator);

// As tps_to_elements; when the pool cannot hold the piece, nothing of it is
// left on the pending list.
uint16_t tp_convert(tts_context *ctx, int32_t separators, const char *first, const char *end);

// Runs rule section 0-7 over the pending list through the interpreter; the
// phrase rules (section 2) first get VAR 0-9 from the presets. A non-zero
// status releases the pending list. An absent section does nothing (0).
uint16_t cw_run_section(tts_context *ctx, int32_t section);
