// Working state of the rule interpreter, held in every context.
#pragma once

#include <cstdint>

struct cw_state {
  int16_t var[10];  // rule variables VAR 0-9, loaded from the presets before the phrase rules
};
