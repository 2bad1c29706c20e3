// Rule interpreter: accumulator arithmetic.
//
// ACC is a 32-bit signed accumulator and R a 16-bit signed register
// (sign-extended in 32-bit operations). Additions, subtractions,
// multiplications and left shifts wrap on 32 bits. An immediate operand is
// one signed word.
//
// Rounding division (CW_DIV, CW_DIV_R, CW_DIV2, CW_DIV2_R), for R != 0:
// bias = R >> 2 (arithmetic); ACC := (ACC + bias) / R when ACC and R have the
// same sign, else (ACC - bias) / R, truncating towards zero. The quotient is
// computed exactly and, when it does not fit 32 bits (ACC = -2147483648 with
// R = -1), saturates to 2147483647. R = 0 stops the run with 0x30, 0x31,
// 0x32 or 0x33 (one status per opcode), ACC unchanged.
//
// Shift counts are unsigned words: CW_SHR and CW_MUL_SHR shift right
// arithmetically, a count of 32 or more (also a word that reads as negative)
// leaves only ACC's sign; CW_SHR16 repeats its one-bit step count times;
// CW_SHL shifts left by the low byte of its word mod 32.
#pragma once

struct tts_context;

void cw_op_load(tts_context *ctx);     // CW_LOAD
void cw_op_load_r(tts_context *ctx);   // CW_LOAD_R
void cw_op_neg_r(tts_context *ctx);    // CW_NEG_R
void cw_op_add(tts_context *ctx);      // CW_ADD
void cw_op_add_r(tts_context *ctx);    // CW_ADD_R
void cw_op_sub(tts_context *ctx);      // CW_SUB
void cw_op_sub_r(tts_context *ctx);    // CW_SUB_R
void cw_op_abs(tts_context *ctx);      // CW_ABS
void cw_op_mul(tts_context *ctx);      // CW_MUL
void cw_op_mul_r(tts_context *ctx);    // CW_MUL_R
void cw_op_div(tts_context *ctx);      // CW_DIV
void cw_op_div_r(tts_context *ctx);    // CW_DIV_R
void cw_op_div2(tts_context *ctx);     // CW_DIV2
void cw_op_div2_r(tts_context *ctx);   // CW_DIV2_R
void cw_op_mul_shr(tts_context *ctx);  // CW_MUL_SHR
void cw_op_shr16(tts_context *ctx);    // CW_SHR16
void cw_op_shr(tts_context *ctx);      // CW_SHR
void cw_op_shl(tts_context *ctx);      // CW_SHL
