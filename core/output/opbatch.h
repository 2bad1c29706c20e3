// The output batch: one finished utterance taken out of a text context as a
// self-contained block of elements, and the output context that speaks it.
//
// The engine calls opb_init once per engine object after the text context is
// bound, opb_copy after each later rule binding, then per utterance opb_save
// on the text context and, once the previous utterance has been spoken,
// opb_load on the output context. A batch belongs to whoever received it from
// opb_save and must outlive its loading: the output context speaks it in place.
#pragma once

#include <cstdint>

#include "tpelem.h"

struct tts_context;

struct opb_batch {
  elem_list list;             // the utterance's elements in order
  phoneme_element *elements;  // every element followed by copies of its continuation blocks
  uint32_t size;              // bytes in `elements`: records * sizeof(phoneme_element)
};

// Creates an output context carrying the text context's output-side settings;
// 0, or -1 when it cannot be allocated (nothing is stored).
int16_t opb_init(tts_context *text, tts_context **out);
// Copies the same settings into an existing context; 0, or -1 for a null target.
int16_t opb_copy(const tts_context *from, tts_context *to);
// Takes the pending utterance out of the text context; 0, or -1 when memory
// runs out (the text context is then unchanged). An empty pending list gives
// a batch of size 0, which opb_load refuses.
int16_t opb_save(tts_context *text, opb_batch **out);
// Loads the batch into the output context and starts it: -1 for an empty
// batch (nothing changes), else 0, or 0x20 when the utterance has no pitch
// target anywhere (nothing is spoken).
int16_t opb_load(tts_context *output, opb_batch *batch);
// Frees the batch; null is accepted. 0.
int16_t opb_free(opb_batch *batch);
// The batch's byte size, or -1 for null.
int32_t opb_size(const opb_batch *batch);
