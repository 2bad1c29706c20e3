// Output reset and utterance start.
#pragma once

#include <cstdint>

struct tts_context;

// Output reset: clears the output-side state of a context bound to an image; 0.
int16_t op_reset(tts_context *ctx);
