// Rule interpreter: accumulator arithmetic.
#include "cwmath.h"

#include <limits>

#include "contwork.h"

namespace {

// Sums, differences, products and left shifts pass through u() and back here because unsigned
// overflow wraps, while int32_t overflow is undefined: 2147483647 + 1 gives -2147483648.
int32_t wrap(uint32_t v) { return static_cast<int32_t>(v); }
// A 16-bit argument is sign-extended on its way in, so R = -1 becomes 0xFFFFFFFF and adding it
// subtracts one.
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }
int16_t imm(tts_context *ctx) { return static_cast<int16_t>(cw_fetch(ctx)); }

void divide(tts_context *ctx, uint16_t zero_status) {
  cw_state &s = ctx->cw;
  if (s.r == 0) {
    s.status = zero_status;
    return;
  }
  const int64_t a = s.acc;
  const int64_t d = s.r;
  // A quarter of the divisor, not half: 7 / 4 becomes 8 / 4 = 2, but 6 / 4 becomes 7 / 4 = 1.
  const int64_t bias = d >> 2;
  const int64_t q = ((a >= 0) == (d >= 0) ? a + bias : a - bias) / d;
  // Only the upper end needs a clamp: the lowest quotient, from 2147483647 with R = -1, is exactly
  // -2147483648.
  s.acc = q > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(q);
}

int32_t shift_right(int32_t v, uint16_t count) { return count >= 32 ? (v < 0 ? -1 : 0) : v >> count; }

}  // namespace

void cw_op_load(tts_context *ctx) { ctx->cw.acc = imm(ctx); }
void cw_op_load_r(tts_context *ctx) { ctx->cw.acc = ctx->cw.r; }

void cw_op_neg_r(tts_context *ctx) {
  cw_state &s = ctx->cw;
  // R = -32768 has no positive counterpart and stays as it is.
  s.r = static_cast<int16_t>(-static_cast<uint16_t>(s.r));
  s.acc = s.r;
}

void cw_op_add(tts_context *ctx) { ctx->cw.acc = wrap(u(ctx->cw.acc) + u(imm(ctx))); }
void cw_op_add_r(tts_context *ctx) { ctx->cw.acc = wrap(u(ctx->cw.acc) + u(ctx->cw.r)); }
void cw_op_sub(tts_context *ctx) { ctx->cw.acc = wrap(u(ctx->cw.acc) - u(imm(ctx))); }
void cw_op_sub_r(tts_context *ctx) { ctx->cw.acc = wrap(u(ctx->cw.acc) - u(ctx->cw.r)); }

void cw_op_abs(tts_context *ctx) {
  int32_t &acc = ctx->cw.acc;
  if (acc < 0) acc = wrap(0u - u(acc));  // -2147483648 stays
}

void cw_op_mul(tts_context *ctx) {
  // The immediate stays in R afterwards, where later register opcodes will see it.
  ctx->cw.r = imm(ctx);
  cw_op_mul_r(ctx);
}

void cw_op_mul_r(tts_context *ctx) { ctx->cw.acc = wrap(u(ctx->cw.acc) * u(ctx->cw.r)); }

void cw_op_div(tts_context *ctx) {
  ctx->cw.r = imm(ctx);
  divide(ctx, CW_ST_DIV_ZERO);
}

void cw_op_div_r(tts_context *ctx) { divide(ctx, CW_ST_DIV_R_ZERO); }

void cw_op_div2(tts_context *ctx) {
  ctx->cw.r = imm(ctx);
  divide(ctx, CW_ST_DIV2_ZERO);
}

void cw_op_div2_r(tts_context *ctx) { divide(ctx, CW_ST_DIV2_R_ZERO); }

void cw_op_mul_shr(tts_context *ctx) {
  ctx->cw.r = imm(ctx);
  const uint16_t count = cw_fetch(ctx);
  // The product wraps to 32 bits before the shift, so higher bits are lost.
  cw_op_mul_r(ctx);
  ctx->cw.acc = shift_right(ctx->cw.acc, count);
}

void cw_op_shr16(tts_context *ctx) {
  // Within 32 steps ACC reaches a value the step no longer changes (0, -1 or
  // 0xFFFF), so longer counts are cut short without changing the result.
  const uint16_t count = cw_fetch(ctx);
  int32_t acc = ctx->cw.acc;
  for (int32_t i = count < 64 ? count : 64; i > 0; --i) {
    acc >>= 1;
    // Bit 14 is copied into bit 15, so the low half shifts like a signed word: 0x8000 gives
    // 0xC000, then 0xE000.
    if (acc & 0x4000) acc |= 0x8000;
  }
  ctx->cw.acc = acc;
}

void cw_op_shr(tts_context *ctx) { ctx->cw.acc = shift_right(ctx->cw.acc, cw_fetch(ctx)); }

// A word of 0x0121 has low byte 33 and shifts by 1.
void cw_op_shl(tts_context *ctx) { ctx->cw.acc = wrap(u(ctx->cw.acc) << ((cw_fetch(ctx) & 0xFF) % 32)); }
