// Output reset, utterance start, target-entry reading and marker reports.
//
// An utterance is spoken from the context's output list. op_start moves a
// finished utterance there (or, under hold, only marks it ready), gives each
// element its duration and sets up one track per synthesis parameter at the
// first element; the frame producer (opsmooth) then follows the tracks.
#pragma once

#include <cstdint>

#include "opstate.h"
#include "tpelem.h"

struct tts_context;

// Output reset: status and running 0, frames left and frame counter 0, the
// output list back to the free list, the per-parameter arrays reloaded from
// the image, marker memory 0. Returns 0.
int16_t op_reset(tts_context *ctx);

// Utterance start from the pending list: 0, or 0x20 when the pending list is
// empty or no element of the utterance has a pitch target (nothing is spoken).
int16_t op_start(tts_context *ctx);

// Reports the element's 24-bit marker through the event callback when it
// differs from the last one reported, then clears it on the element.
void op_mark(tts_context *ctx, phoneme_element *e);

// --- Shared with the frame producer -----------------------------------------

// The parameter count, kept to the 32 entries of the per-parameter arrays.
int32_t op_count(const tts_context *ctx);

// Reloads transition codes, rates (times 16 below code 72) and base values
// for parameters 0 to count - 1 from the bound parameter table.
void op_load_params(tts_context *ctx);

// Empties the output list. Elements of the context's own pool go back to its
// free list; a context without a pool (an output context) speaks a loaded
// batch in place and only lets go of it, since the batch's owner frees it.
void op_drop_output(tts_context *ctx);

// Symbol key (word 1 of the phoneme record) of an element.
uint16_t op_symbol_key(const tts_context *ctx, const phoneme_element *e);

// Link target of a parameter with base value `base`: count - base / 2, or
// -1 when that lies outside the 32-entry arrays (such a target is ignored).
int32_t op_link_target(const tts_context *ctx, int32_t base);

// Own entries. op_own_begin puts the cursor at the first entry of the
// element's own area; every move keeps it inside the element's areas.
void op_own_begin(const phoneme_element *e, op_cursor *c);
void op_own_skip(op_cursor *c, int32_t bytes);
// The 16-bit word at the cursor (it may straddle two areas); false when the
// areas end first.
bool op_own_word(const op_cursor *c, uint16_t *word);
// Descending search for `key` from the cursor: true with the cursor at the
// entry's header; false with the cursor at the first smaller key, or null.
bool op_find_target(op_cursor *c, int32_t key);

// Default entries of the element's phoneme record, [*pos, end).
void op_def_begin(const tts_context *ctx, const phoneme_element *e, const uint8_t **pos, const uint8_t **end);
bool op_def_word(const uint8_t *pos, const uint8_t *end, uint16_t *word);
// Ascending search for `key`: true with *pos at the entry's header; false
// with *pos at the first larger key, or null at the record's end.
bool op_find_default(const uint8_t **pos, const uint8_t *end, int32_t key);

// Points track `t` at the data of the own entry whose header is at `at` (or
// of the default entry at *def): words left = its word count, *time = the
// first data word's time. False when the entry has no readable data word
// inside the areas; the track is then left unchanged.
bool op_take_own(op_track *t, const op_cursor &at, int32_t *time);
bool op_take_default(op_track *t, const uint8_t *at, const uint8_t *end, int32_t *time);

// Duration of an element in frames: the low byte of the first data word of
// its own key-0 entry, else of its phoneme's, else 10.
int16_t op_duration(const tts_context *ctx, const phoneme_element *e);
