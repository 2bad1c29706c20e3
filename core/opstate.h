// Output-stage state held in every context: the per-parameter arrays, the
// parameter tracks and the current frame of the running utterance.
#pragma once

#include <cstdint>

struct op_state {
  int16_t placeholder;
};
