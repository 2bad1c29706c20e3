// Rule interpreter: queues, registers and variables.
//
// Queues A and B hold 16 slots each with a write and a read index; the
// indexes are set to 0 at the start of every run and wrap at 16, the slots
// keep their contents. A write beyond 16 unread values overwrites the oldest;
// a read beyond the written ones returns whatever the slot holds. Values
// written from ACC take its low 16 bits; every read goes into R.
// CW_GET_VAR and CW_SET_VAR take a variable index 0-9; any other index stops
// the run with status 0x14.
#pragma once

struct tts_context;

void cw_op_push_a(tts_context *ctx);  // CW_PUSH_A
void cw_op_push_b(tts_context *ctx);  // CW_PUSH_B
void cw_op_pop_a(tts_context *ctx);   // CW_POP_A
void cw_op_pop_b(tts_context *ctx);   // CW_POP_B
void cw_op_get_v0(tts_context *ctx);  // CW_GET_V0 .. CW_GET_V3
void cw_op_get_v1(tts_context *ctx);
void cw_op_get_v2(tts_context *ctx);
void cw_op_get_v3(tts_context *ctx);
void cw_op_set_v0(tts_context *ctx);  // CW_SET_V0 .. CW_SET_V3
void cw_op_set_v1(tts_context *ctx);
void cw_op_set_v2(tts_context *ctx);
void cw_op_set_v3(tts_context *ctx);
void cw_op_get_var(tts_context *ctx);  // CW_GET_VAR
void cw_op_set_var(tts_context *ctx);  // CW_SET_VAR
