// Text scanner: characters fed one at a time become words, numbers, symbols,
// markers and phonetic input.
#pragma once

#include <cstdint>

struct tts_context;

// Text-side reset: empties the text buffer and releases the pending and saved lists.
void tpc_reset(tts_context *ctx);
