// Text scanner: characters fed one at a time become words, numbers, symbols,
// markers and phonetic input.
//
// Each byte is stored in the context's text buffer and a state machine runs
// over the unread bytes, handing words, tokens, phonetic words and phrase
// ends to the word and phrase handling (tpstr). The buffer always starts with
// the current phrase; text before a phrase end is dropped when the next byte
// is stored.
#pragma once

#include <cstdint>

struct tts_context;

// Results of tpc_put_char.
enum : int16_t {
  TPC_MORE = 0,   // more input wanted
  TPC_READY = 1,  // an utterance is ready: started, or (under hold) waiting to be taken
  TPC_WAIT = 2,   // an utterance is complete but not started: take it or wait, then give
                  // the same character again (in spell-all mode it has been read already)
};

// Scanner states.
enum : uint8_t {
  TPC_START = 0,
  TPC_PHONETIC = 1,
  TPC_SPELL_PHONETIC = 2,
  TPC_WORD = 3,
  TPC_HYPHEN = 4,
  TPC_AFTER_HYPHEN = 5,
  TPC_LINE_END = 6,
  TPC_SPELL_WORD = 7,
  TPC_TOKEN = 8,
  TPC_JOINER = 9,
  TPC_SPELL_TOKEN = 10,
  TPC_SPELL_JOINER = 11,
  TPC_MARKER = 12,
};

// Longest word or token read as one piece; longer ones are spelled.
enum : int32_t { TPC_PIECE_MAX = 85 };

// Feeds one byte of text (code 23 ends the text). Bytes are ignored while no
// rule image is bound. A non-zero status of a scanner step goes to the error
// callback and ends the call; the unread bytes are scanned at the next call.
int16_t tpc_put_char(tts_context *ctx, uint8_t character);

// Text-side reset: empties the text buffer, clears the marker, the word-state
// flags and the scanner state, and releases the pending and saved lists.
void tpc_reset(tts_context *ctx);
