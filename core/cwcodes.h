// Opcode numbers of the rule byte code. Constants only.
//
// A rule program is a sequence of 16-bit words; every opcode number is a
// multiple of 4. Operands follow the opcode word; a 32-bit operand is two
// words, high word first.
#pragma once

#include <cstdint>

enum : uint16_t {
  // Flow
  CW_NOP = 0,
  CW_END = 4,
  CW_RULE = 8,
  CW_RULE_REPEAT = 12,
  CW_CHANGED = 16,
  // Matching
  CW_SCAN_CODE = 64,
  CW_FOCUS_CODE = 68,
  CW_SKIP_CODE = 72,
  CW_MATCH_CODE = 76,
  CW_OPT_CODE = 80,
  CW_SCAN_FEAT = 84,
  CW_FOCUS_FEAT = 88,
  CW_SKIP_FEAT = 92,
  CW_MATCH_FEAT = 96,
  CW_OPT_FEAT = 100,
  CW_FOCUS_ELEM = 104,
  CW_REPEAT_ELEM = 108,
  CW_MATCH_CODE_LEFT = 124,
  CW_OPT_CODE_LEFT = 128,
  CW_MATCH_FEAT_LEFT = 144,
  CW_OPT_FEAT_LEFT = 148,
  CW_REPEAT_ELEM_LEFT = 156,
  // Element edits
  CW_FOCUS_NEXT = 176,
  CW_DELETE = 180,
  CW_REPLACE_NEXT = 184,
  CW_REPLACE = 188,
  CW_SETFEAT_NEXT = 192,
  CW_SETFEAT = 196,
  CW_MARK_PAIR = 200,
  CW_LEFT_OF_FOCUS = 204,
  CW_GOTO_FIRST = 208,
  CW_GOTO_LAST = 212,
  // Attributes
  CW_GET_ATTR = 256,
  CW_SET_ATTR_S8 = 260,
  CW_SET_ATTR_U8 = 264,
  CW_SET_ATTR = 268,
  // Arithmetic
  CW_LOAD = 336,
  CW_LOAD_R = 340,
  CW_NEG_R = 344,
  CW_ADD = 348,
  CW_ADD_R = 352,
  CW_SUB = 356,
  CW_SUB_R = 360,
  CW_ABS = 364,
  CW_MUL = 368,
  CW_MUL_R = 372,
  CW_DIV = 376,
  CW_DIV_R = 380,
  CW_DIV2 = 384,
  CW_DIV2_R = 388,
  CW_MUL_SHR = 392,
  CW_SHR16 = 396,
  CW_SHR = 400,
  CW_SHL = 404,
  // Queues, registers, variables
  CW_PUSH_A = 408,
  CW_PUSH_B = 412,
  CW_POP_A = 416,
  CW_POP_B = 420,
  CW_GET_V0 = 424,
  CW_GET_V1 = 428,
  CW_GET_V2 = 432,
  CW_GET_V3 = 436,
  CW_SET_V0 = 440,
  CW_SET_V1 = 444,
  CW_SET_V2 = 448,
  CW_SET_V3 = 452,
  CW_GET_VAR = 456,
  CW_SET_VAR = 460,
  // Skips its one operand word; 500 and 504 do the same.
  CW_SKIP_WORD = 496,
};
