// Rule byte code: opcode numbers and operand encodings.
//
// Constants only, shared by the rule interpreter (cw_ modules) and the
// language compiler (tools/langc). A rule program is a sequence of 16-bit
// words; opcodes are multiples of 4 and their operands follow as words
// (a 32-bit operand is two words, high word first).
#pragma once

#include <cstdint>

// Opcodes.
enum : int32_t {
  // flow
  CW_NOP = 0,
  CW_END = 4,
  CW_RULE = 8,          // operand: rule length L
  CW_RULE_REPEAT = 12,  // operand: rule length L
  CW_CHANGED = 16,
  // matching
  CW_SCAN_CODE = 64,          // code
  CW_FOCUS_CODE = 68,         // code
  CW_SKIP_CODE = 72,          // code
  CW_MATCH_CODE = 76,         // code
  CW_OPT_CODE = 80,           // code
  CW_SCAN_FEAT = 84,          // V, M (32-bit each)
  CW_FOCUS_FEAT = 88,         // V, M
  CW_SKIP_FEAT = 92,          // V, M
  CW_MATCH_FEAT = 96,         // V, M
  CW_OPT_FEAT = 100,          // V, M
  CW_FOCUS_ELEM = 104,        // element pattern
  CW_REPEAT_ELEM = 108,       // count word, element pattern
  CW_MATCH_CODE_LEFT = 124,   // code
  CW_OPT_CODE_LEFT = 128,     // code
  CW_MATCH_FEAT_LEFT = 144,   // V, M
  CW_OPT_FEAT_LEFT = 148,     // V, M
  CW_REPEAT_ELEM_LEFT = 156,  // count word, element pattern
  // element edits
  CW_FOCUS_NEXT = 176,
  CW_DELETE = 180,        // count word (low byte)
  CW_REPLACE_NEXT = 184,  // replace word, codes
  CW_REPLACE = 188,       // replace word, codes
  CW_SETFEAT_NEXT = 192,  // V, M
  CW_SETFEAT = 196,       // V, M
  CW_MARK_PAIR = 200,
  CW_LEFT_OF_FOCUS = 204,
  CW_GOTO_FIRST = 208,
  CW_GOTO_LAST = 212,
  // attributes: W1 [W2]
  CW_GET_ATTR = 256,
  CW_SET_ATTR_S8 = 260,
  CW_SET_ATTR_U8 = 264,
  CW_SET_ATTR = 268,
  // arithmetic
  CW_LOAD = 336,  // imm
  CW_LOAD_R = 340,
  CW_NEG_R = 344,
  CW_ADD = 348,  // imm
  CW_ADD_R = 352,
  CW_SUB = 356,  // imm
  CW_SUB_R = 360,
  CW_ABS = 364,
  CW_MUL = 368,  // imm
  CW_MUL_R = 372,
  CW_DIV = 376,  // imm
  CW_DIV_R = 380,
  CW_DIV2 = 384,  // imm
  CW_DIV2_R = 388,
  CW_MUL_SHR = 392,  // imm, count
  CW_SHR16 = 396,    // count
  CW_SHR = 400,      // count
  CW_SHL = 404,      // word (low byte mod 32)
  // queues, registers, variables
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
  CW_GET_VAR = 456,  // k (0-9)
  CW_SET_VAR = 460,  // k (0-9)
  // one operand word, skipped; three opcode numbers do the same
  CW_SKIP_WORD = 496,
  CW_SKIP_WORD_500 = 500,
  CW_SKIP_WORD_504 = 504,
};

// Element pattern (operand of CW_FOCUS_ELEM, CW_REPEAT_ELEM, CW_REPEAT_ELEM_LEFT):
// header word, [code], [V, M], [attribute conditions...].
enum : int32_t {
  CW_PAT_CODE = 0x8000,         // a phoneme code word follows
  CW_PAT_FEAT = 0x4000,         // V and M follow (four words)
  CW_PAT_COND = 0x2000,         // attribute conditions fill the rest
  CW_PAT_LENGTH_MASK = 0x0FFE,  // total pattern length in bytes, header included
};

// Repeat count word of CW_REPEAT_ELEM(_LEFT): high byte required, low byte optional.
enum : int32_t {
  CW_REPEAT_REQUIRED_SHIFT = 8,
};

// Attribute condition word: key in the high byte, selection bits, condition code.
enum : int32_t {
  CW_COND_KEY_MASK = 0xFF00,
  CW_COND_LAST_WORD = 0x0080,  // vector: the value's last word, else its first
  CW_COND_HIGH_BYTE = 0x0040,  // vector: that word's high byte (signed), else low byte (unsigned)
  CW_COND_CODE_MASK = 0x003F,
};

// Condition codes. The store codes always hold and copy the value; the
// comparison codes are followed by a signed 16-bit constant word.
enum : int32_t {
  CW_COND_TO_V0 = 0,
  CW_COND_TO_VAR0 = 1,  // 1-5: VAR 0-4
  CW_COND_TO_VAR4 = 5,
  CW_COND_TO_V1 = 6,
  CW_COND_TO_VAR5 = 7,  // 7-11: VAR 5-9
  CW_COND_TO_VAR9 = 11,
  CW_COND_TO_V2 = 12,
  CW_COND_TO_V3 = 18,
  CW_COND_LT = 24,
  CW_COND_LE = 30,
  CW_COND_EQ = 36,
  CW_COND_NE = 44,
  CW_COND_GE = 52,
  CW_COND_GT = 60,
};

// Attribute entries and the attribute opcodes' operands.
enum : int32_t {
  CW_ATTR_SCALAR_KEY = 0x80,     // keys 0x80-0xFF are scalars, 0x00-0x7F vectors
  CW_ATTR_LENGTH_MASK = 0x00FE,  // entry header: data length in bytes (0: no value)
  // W1: high byte = mode (signed), low byte = key
  CW_ATTR_MODE_DELETE = -1,  // negative: clear or delete
  CW_ATTR_MODE_SET = 0,
  CW_ATTR_MODE_INSERT = 1,  // positive: create or insert
  // W2 (vector keys only): bits 9-15 word index (7-bit two's complement), bit 7 high byte
  CW_ATTR_INDEX_SHIFT = 9,
  CW_ATTR_HIGH_BYTE = 0x0080,
};

// Replace word of CW_REPLACE(_NEXT): high byte = elements removed, low byte =
// CW_REPLACE_UNIT times the number of new codes that follow.
enum : int32_t {
  CW_REPLACE_UNIT = 12,
  CW_REPLACE_MAX_CODES = 21,
};
