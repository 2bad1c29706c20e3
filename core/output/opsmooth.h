// Parameter tracks and smoothing: the frame producer of the output stage.
//
// Each call of ops_next_frame advances the running utterance by one frame:
// it reports markers and element starts, moves every track on through its
// target points, lets each parameter approach its target by its transition
// type, mixes in the aspiration value and returns the frame.
#pragma once

#include <cstdint>

#include "synt_units.h"
#include "syntframe.h"

struct tts_context;

// The next frame, or null when output is not running or the utterance has no
// frames left (the call after the last frame also clears output running).
// Normal form: word 0 the frame code (3 when a frame-code parameter started
// from 0, else 2), word j the value of parameter j + 4. Prefix form (frame
// prefix flag set): word 0 the frame counter and word 1 the symbol key of the
// element beginning in this frame (0x2020 for none), both byte-exchanged, then
// word j the value of parameter j + 3. Valid until the next call on ctx.
synt_frame *ops_next_frame(tts_context *ctx);

// Advances tracks 1 to count - 1 by one frame.
void ops_step_tracks(tts_context *ctx);
// Moves track i to the next element with a target entry for parameter i:
// true when one was found (words left, cursor and frames to next set up).
bool ops_next_target(tts_context *ctx, int32_t i);
// Runs the transition of every parameter whose remaining difference is not 0.
void ops_smooth(tts_context *ctx);

// Constant tables of the transitions.
extern const int16_t ops_cosine_table[129];                              // raised cosine 0..32767
extern const int16_t ops_rate_table[66];                                 // about 128 / k
inline constexpr const auto &ops_pitch_table = synt_units::pitch_table;  // contour value to hertz (synt_units.txt)
