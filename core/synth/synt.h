// The formant synthesizer's command interface.
//
// A synthesizer turns frames of synthesis parameters (synt_frame) into
// signed 16-bit mono samples. It is driven through synt_ctrl with the SYNT_
// commands below and produces samples with synt_generate, which pulls one
// frame per frame period through the frame callback its user installs.
// All memory comes from core_calloc and goes back through core_free.
//
// Typical use:
//   synt_state *s = nullptr;
//   synt_ctrl(&s, SYNT_CREATE, 0);                     // type 0
//   synt_ctrl(s, SYNT_FRAME_CB, reinterpret_cast<intptr_t>(&fetch));
//   synt_ctrl(s, SYNT_USER_DATA, reinterpret_cast<intptr_t>(driver));
//   synt_ctrl(s, SYNT_SAMPLE_RATE, 16000);
//   synt_generate(s, buffer, count);
//   synt_ctrl(s, SYNT_DESTROY, 0);
#pragma once

#include <cstdint>

#include "syntframe.h"

struct synt_state;

// Frame callback: receives the SYNT_USER_DATA pointer and returns the next
// frame, or null for one frame period of silence. Called from inside
// synt_generate; the synthesizer reads the frame before it returns to its
// caller or calls the callback again. The callback may read
// SYNT_SAMPLES_DONE (the samples of this call that precede the frame) and
// change settings, but must not destroy the synthesizer.
using synt_frame_cb = const synt_frame *(*)(void *user);

// Commands of synt_ctrl. The command is taken as a signed 16-bit number.
enum : int16_t {
  SYNT_CREATE = 0,         // 0-8: create a synthesizer of type (command - SYNT_CREATE)
  SYNT_FRAME_CB = 9,       // value: synt_frame_cb
  SYNT_USER_DATA = 10,     // value: pointer handed to the frame callback
  SYNT_PARAM_NAMES = 11,   // value: const int16_t * name list; locates parameters by name
  SYNT_PARAM_TABLE = 13,   // value: 0 = table A (index units), non-zero = table B (hertz)
  SYNT_FRAME_RATE = 14,    // value: frames per second, clamped to 2..1000
  SYNT_FLUSH_FRAME = 15,   // ends the current frame period; the next generate fetches a frame
  SYNT_FORMAT = 16,        // value: output format word; low four bits non-zero (16-bit samples)
  SYNT_SAMPLE_RATE = 17,   // value: samples per second, 1..SYNT_MAX_SAMPLE_RATE
  SYNT_SAMPLES_DONE = 18,  // value: int16_t * receiving the samples done in this generate call
  SYNT_DESTROY = 19,       // frees the synthesizer
};

// Synthesizer types (SYNT_CREATE + type).
enum : int16_t {
  SYNT_TYPE_FORMANT = 0,  // cascade/parallel formant synthesizer
  SYNT_TYPE_REDUCED = 1,  // reduced model: frame update only, its output is silence
};

// Results of synt_ctrl.
enum : int32_t {
  SYNT_OK = 0,
  SYNT_ERR_TYPE = -1,          // no such synthesizer type (2 to 8); null is stored
  SYNT_ERR_MEMORY = -2,        // an allocation failed; nothing is stored
  SYNT_ERR_ARGUMENT = -3,      // null handle or pointer, or a value out of range; nothing changes
  SYNT_ERR_NO_FRAME_CB = -4,   // SYNT_FRAME_CB with null (stored anyway)
  SYNT_ERR_NO_USER_DATA = -5,  // SYNT_USER_DATA with null (stored anyway)
  SYNT_ERR_COMMAND = -12,      // unknown command
};

enum : int32_t {
  SYNT_MAX_SAMPLE_RATE = 65535,  // keeps a frame period within 16 bits
};

// Runs one command. For SYNT_CREATE to SYNT_CREATE + 8 the handle is the
// address of a synt_state* that receives the new state; for the others it
// is the state. Pointers and callbacks travel in the value.
int32_t synt_ctrl(void *handle, int32_t command, intptr_t value);

// Typed form of SYNT_CREATE.
int32_t synt_create(synt_state **out, int16_t type);

// Fills buffer with n signed 16-bit samples: generated samples from frames
// and zero samples for frame periods without a frame. Returns the number of
// generated samples (silence is written but not counted); 0 for a null
// state or buffer or n of 0 or less, and nothing is written then.
int16_t synt_generate(synt_state *state, int16_t *buffer, int16_t n);
