// Rule interpreter: queues, registers and variables.
#include "cwvars.h"

#include "contwork.h"

namespace {

constexpr uint16_t kSlotMask = CW_QUEUE_SLOTS - 1;

void push(int16_t *queue, uint16_t &write, int32_t acc) {
  queue[write & kSlotMask] = static_cast<int16_t>(acc);
  write = (write + 1) & kSlotMask;
}

void pop(int16_t *queue, uint16_t &read, int16_t &r) {
  r = queue[read & kSlotMask];
  read = (read + 1) & kSlotMask;
}

}  // namespace

void cw_op_push_a(tts_context *ctx) { push(ctx->cw.queue_a, ctx->cw.qa_write, ctx->cw.acc); }
void cw_op_push_b(tts_context *ctx) { push(ctx->cw.queue_b, ctx->cw.qb_write, ctx->cw.acc); }
void cw_op_pop_a(tts_context *ctx) { pop(ctx->cw.queue_a, ctx->cw.qa_read, ctx->cw.r); }
void cw_op_pop_b(tts_context *ctx) { pop(ctx->cw.queue_b, ctx->cw.qb_read, ctx->cw.r); }

void cw_op_get_v0(tts_context *ctx) { ctx->cw.r = ctx->cw.v[0]; }
void cw_op_get_v1(tts_context *ctx) { ctx->cw.r = ctx->cw.v[1]; }
void cw_op_get_v2(tts_context *ctx) { ctx->cw.r = ctx->cw.v[2]; }
void cw_op_get_v3(tts_context *ctx) { ctx->cw.r = ctx->cw.v[3]; }
void cw_op_set_v0(tts_context *ctx) { ctx->cw.v[0] = static_cast<int16_t>(ctx->cw.acc); }
void cw_op_set_v1(tts_context *ctx) { ctx->cw.v[1] = static_cast<int16_t>(ctx->cw.acc); }
void cw_op_set_v2(tts_context *ctx) { ctx->cw.v[2] = static_cast<int16_t>(ctx->cw.acc); }
void cw_op_set_v3(tts_context *ctx) { ctx->cw.v[3] = static_cast<int16_t>(ctx->cw.acc); }

void cw_op_get_var(tts_context *ctx) {
  const uint16_t k = cw_fetch(ctx);
  if (k >= CW_VARIABLES) {
    ctx->cw.status = CW_ST_BAD_VARIABLE;
    return;
  }
  ctx->cw.r = ctx->cw.var[k];
}

void cw_op_set_var(tts_context *ctx) {
  const uint16_t k = cw_fetch(ctx);
  if (k >= CW_VARIABLES) {
    ctx->cw.status = CW_ST_BAD_VARIABLE;
    return;
  }
  ctx->cw.var[k] = static_cast<int16_t>(ctx->cw.acc);
}
