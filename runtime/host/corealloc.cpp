// The synthesis core's allocation functions: zero-filled memory or null.
#include <cstdlib>

#include "tts.h"

void *core_calloc(size_t count, size_t size) { return std::calloc(count, size); }

void core_free(void *block) { std::free(block); }
