// Rule interpreter: matching.
//
// The matching opcodes move the current element along the pending list and
// test it: by phoneme code, by feature test, or by an element pattern with
// attribute conditions. A test never matches on a list's end node. A
// right-moving test that finds the current element on the tail ends the rule;
// a left-moving one on the head fails only the attempt (next position).
//
// Element pattern: a header word (bit 15 code test, bit 14 feature test,
// bit 13 attribute conditions, bits 1-11 the pattern's length in bytes,
// header included), the code word, the 32-bit value and mask, then the
// conditions up to the end of the pattern.
//
// Feature test (value V, mask M): an element passes when
// ((features XOR V) AND its mask word AND M) is 0.
#pragma once

#include <cstdint>

#include "cwcodes.h"

struct tts_context;
struct phoneme_element;

// 0 when the current element satisfies the pattern at the program counter,
// 1 when not; reads the pattern words as far as it gets. An undefined
// condition code sets status 0x50 and fails.
int32_t cw_test_elem(tts_context *ctx);

// The comparing condition codes are followed by a signed 16-bit constant.
inline bool cw_cond_has_constant(uint16_t code) {
  return code == CW_COND_LT || code == CW_COND_LE || code == CW_COND_EQ || code == CW_COND_NE || code == CW_COND_GE ||
         code == CW_COND_GT;
}

// 0 when the attribute condition at the program counter holds for `value`,
// 1 when not; consumes the condition word and its constant. Codes 0-18 store
// the value into V0-V3 or VAR 0-9 and always hold.
int32_t cw_attr_cond(tts_context *ctx, int16_t value);

// The current element's own entry for `key` (key in the high byte): its
// header's position in the element's attribute stream, or -1. Sets the
// last-word position (cw_state::attr_last).
int32_t cw_attr_find(tts_context *ctx, uint16_t key);
// The current element's phoneme-record default for `key`: a pointer to its
// header, or null (also for a default without value).
const uint8_t *cw_attr_default(tts_context *ctx, uint16_t key);

// Opcode handlers.
void cw_op_scan_code(tts_context *ctx);
void cw_op_focus_code(tts_context *ctx);
void cw_op_skip_code(tts_context *ctx);
void cw_op_match_code(tts_context *ctx);
void cw_op_opt_code(tts_context *ctx);
void cw_op_scan_feat(tts_context *ctx);
void cw_op_focus_feat(tts_context *ctx);
void cw_op_skip_feat(tts_context *ctx);
void cw_op_match_feat(tts_context *ctx);
void cw_op_opt_feat(tts_context *ctx);
void cw_op_focus_elem(tts_context *ctx);
void cw_op_repeat_elem(tts_context *ctx);
void cw_op_match_code_left(tts_context *ctx);
void cw_op_opt_code_left(tts_context *ctx);
void cw_op_match_feat_left(tts_context *ctx);
void cw_op_opt_feat_left(tts_context *ctx);
void cw_op_repeat_elem_left(tts_context *ctx);
