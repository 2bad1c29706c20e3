// Text scanner.
#include "tpchar.h"

#include "ttsctx.h"

void tpc_reset(tts_context *ctx) {
  ctx->text_write = ctx->text;
  ctx->text_read = ctx->text;
  ctx->token_start = ctx->text;
  ctx->keep_from = ctx->text;
  ctx->text_limit = ctx->text + TTS_TEXT_CAPACITY;
  ctx->compact_wanted = 0;
  ctx->char_stored = 0;
  tpe_release_all(ctx);
}
