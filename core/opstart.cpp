// Output reset and utterance start.
#include "opstart.h"

#include "ttsctx.h"

int16_t op_reset(tts_context *ctx) {
  ctx->frames_left = 0;
  ctx->utterance_status = 0;
  ctx->output_running = 0;
  ctx->out_marker_hi = 0;
  ctx->out_marker_lo = 0;
  return 0;
}
