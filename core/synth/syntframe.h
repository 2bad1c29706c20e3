// One frame of synthesis parameters, as the output stage hands it to the
// synthesizer: 32 signed 16-bit words (word 0 the frame code, then the
// parameters in the synthesizer's frame order).
#pragma once

#include <cstdint>

struct synt_frame {
  int16_t word[32];
};
