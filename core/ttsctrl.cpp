// Command dispatch of the synthesis core.
#include "ttsctx.h"

intptr_t tts_ctrl(tts_context *, int32_t command, intptr_t) {
  if (command == CMD_VERSION) return 101;
  return -1;
}
