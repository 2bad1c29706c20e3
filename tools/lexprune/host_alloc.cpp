// The host's allocation functions for the core in this tool: plain calloc and free.
#include <cstdlib>

#include "tts.h"

void *core_calloc(size_t count, size_t size) { return std::calloc(count, size); }
void core_free(void *block) { std::free(block); }
