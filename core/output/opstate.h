// Output-stage state held in every context: the per-parameter arrays, the
// parameter tracks and the current frame of the running utterance.
//
// The parameter count, name count, frames left and frame-prefix flag are
// fields of the context itself (they are read by commands); everything the
// output stage alone works on lives here.
#pragma once

#include <cstdint>

#include "syntframe.h"

struct phoneme_element;

enum : int32_t {
  OP_MAX_PARAMS = 32,
  OP_PARAM_DURATION = 0,  // its target gives an element's length in frames
  OP_PARAM_LINK = 4,      // sets the base value of another parameter
  OP_PARAM_PITCH = 25,    // F0
};

// A reading position in an element's own attribute entries. The entries fill
// the element's inline area and then its continuation blocks; entries and
// their data may run across from one area into the next. `pos` always lies
// inside the current area [pos, end); null means the entries are exhausted.
struct op_cursor {
  const uint8_t *pos;
  const uint8_t *end;           // end of the area `pos` is in
  const phoneme_element *next;  // next continuation block, or null
};

// One parameter's progress through the target points of the utterance.
struct op_track {
  op_cursor own;             // own cursor: null while a default entry is read or none is
  const uint8_t *def;        // cursor in the phoneme record's default entries
  const uint8_t *def_end;    // end of that phoneme record
  phoneme_element *element;  // element whose targets the track follows; null: none further
  int16_t target;            // T: value of the target point last reached
  int16_t remain;            // R: target minus current value
  int16_t segment;           // S: R when the current segment began
  int16_t delta;             // D: cosine transitions
  int16_t step;              // P: phase step (cosine, linear)
  int16_t vel;               // V: velocity (glide), phase (cosine), value * 128 (linear)
  int16_t words;             // W: data words left in the current target entry
  int16_t trans;             // L: transition frames left (cosine, linear)
  int16_t next;              // N: frames to the next target point
};

struct op_state {
  // Per-parameter arrays, entry i for parameter i, reloaded from the image at
  // every output reset and batch load (transitions change rates and bases).
  int16_t type[OP_MAX_PARAMS];  // transition type code; the type is code / 4
  int16_t rate[OP_MAX_PARAMS];  // rate, times 16 for type codes below 72
  int16_t base[OP_MAX_PARAMS];  // base value
  int16_t frame_counter;        // frames of this utterance, counted in prefix form
  op_track track[OP_MAX_PARAMS];
  // Entry 0 the frame code, entry i the output value of parameter i. The
  // record handed out starts at entry 3 or 4 and borrows those entries; the
  // spill words keep a whole 32-word record view inside this state.
  synt_frame frame;
  int16_t frame_spill[4];
  int16_t saved[2];                // the borrowed entries, given back at the next frame
  int16_t applied[OP_MAX_PARAMS];  // applied voice values, taken over when levels change
};
