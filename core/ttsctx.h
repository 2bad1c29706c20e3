// The core context record. Every core operation takes one as its first
// argument; callers outside the core never read its fields.
//
// Field groups of other modules live in their own records (cw_state for the
// rule interpreter, op_state for the output stage) so that each module owns
// its layout. The fields here are common to several modules.
#pragma once

#include <cstdint>

#include "cwstate.h"
#include "opstate.h"
#include "tpelem.h"
#include "tts.h"

using rule_image = uint8_t;  // a byte-swapped rule image, used in place

enum : int32_t {
  TTS_TEXT_CAPACITY = 672,  // normal capacity of the text buffer
  TTS_TEXT_RESERVE = 128,   // reserve behind it
  TTS_TEXT_BUFFER = TTS_TEXT_CAPACITY + TTS_TEXT_RESERVE,
  TTS_MAX_PARAMS = 32,
  TTS_MAX_NAMES = 31,
  TTS_SECTIONS = 8,
  TTS_USER_VOICES = 5,
};

struct tts_context {
  // 1. rule interpreter working state
  cw_state cw;
  // 2. phoneme table of the bound image
  const uint8_t *phoneme_table;
  // 3. element lists
  elem_list free_list;
  elem_list pending;
  elem_list saved;
  phoneme_element *saved_boundary;  // first element of the part last appended to saved, or null
  elem_list output;
  phoneme_element *output_cursor;
  // 4. bound rule image, null until CMD_RULES
  const rule_image *image;
  // 5. rule section programs 0-7 (6 and 7 stay null)
  const uint8_t *section[TTS_SECTIONS];
  // 6. element pool
  phoneme_element *pool;
  int16_t pool_size;
  int16_t pool_fresh;  // pool nodes from this one on were never taken since the lists were made
  // 7. language-library entry
  tts_langlib_fn langlib;
  // 8. poll callback and interval; word length value stamped into new elements
  tts_poll_cb poll_cb;
  int16_t poll_interval;
  int16_t word_length;
  // 9. text buffer and its positions
  uint8_t text[TTS_TEXT_BUFFER];
  uint8_t *text_write;
  uint8_t *text_read;
  uint8_t *token_start;
  uint8_t *text_limit;
  uint8_t *keep_from;
  // 10. extended character block of the image, or null; source of the class codes
  const uint8_t *ext_block;
  const uint8_t *class_source;
  // 11. input character set flags
  uint8_t charset;
  // 12. class word of every 8-bit character code
  uint16_t char_class[256];
  // 13. core lexicon: first-letter index (null in the block form) and entries
  const uint8_t *lex_index;
  const uint8_t *lex_entries;
  // 14. current marker: bits 16-23, bits 0-15
  uint16_t marker_hi;
  uint16_t marker_lo;
  // 15. reading mode
  uint16_t mode;
  // 16. rule variable presets
  int16_t var_preset[10];
  // 17. word-state flags: bit 0 overflow seen in this phrase, bit 1 word-by-word re-scan
  uint8_t word_state;
  // 18. scanner state 0-12
  uint8_t scan_state;
  //     the buffer starts inside phonetic text that is spelled (state 2): the
  //     escape character put in front of it opens spelled phonetic text
  uint8_t phrase_spelled;
  // 19. escape character of phonetic text
  uint8_t escape_char;
  // 20. mark character of in-text markers, 0 for none
  uint8_t mark_char;
  // 21. current voice number
  int8_t voice;
  // 22. terminator flag (mode bit 7)
  uint8_t terminator;
  // 23. output flags
  uint8_t output_flags;
  // 24. compaction wanted before the next character is stored
  uint8_t compact_wanted;
  // 25. the last character passed in has been stored although the call returned 2
  uint8_t char_stored;
  // 26. user data handed to every callback
  void *user;
  // 27. callbacks
  tts_phoneme_cb phoneme_cb;
  tts_index_cb index_cb;
  tts_error_cb error_cb;
  tts_lookup_cb lookup_cb;
  tts_word_cb word_cb;
  tts_event_cb event_cb;
  // 28. parameter table of the image: transition type codes, rates, names, base values
  const int16_t *param_type;
  const int16_t *param_rate;
  const uint8_t *param_names;
  const int16_t *param_base;
  // 29. parameter name list: count word, "  ", up to 30 two-character names
  uint16_t name_list[32];
  // 30. output stage: name count, parameter count, frames left, frame-prefix flag,
  //     and the rest of its state
  int16_t name_count;
  int16_t param_count;
  int16_t frames_left;
  int16_t frame_prefix;
  op_state op;
  // 31. user voice sets 5-9
  int16_t user_voice[TTS_USER_VOICES][32];
  // 32. current voice values
  int16_t voice_values[32];
  // 33. levels changed
  int16_t levels_changed;
  // 34. levels 0-100
  int16_t aspiration_level;
  int16_t dynamic_level;
  int16_t pitch_level;
  // 35. output-stage marker memory
  uint16_t out_marker_hi;
  uint16_t out_marker_lo;
  // 36. utterance status: 0 nothing waiting, 1 ready, 0xFF complete but not started
  uint8_t utterance_status;
  // 37. output running; one further output-stage flag
  uint8_t output_running;
  uint8_t output_flag2;
  // 38. hold
  int16_t hold;
};
