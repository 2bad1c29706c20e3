// Rule interpreter: the run loop, the dispatch of opcodes and the section
// decoder.
//
// A rule section is an array of 16-bit words in machine byte order (the rule
// image is swapped once before binding): one leading word that is not read,
// rules one after another, and CW_END. A rule is its begin word (CW_RULE or
// CW_RULE_REPEAT), a length word L (the next rule's begin word lies L bytes
// after the length word) and a body of instructions. cw_run runs a section
// over the context's pending element list and edits that list in place.
//
// What a run promises:
// - It allocates nothing; new elements and attribute blocks come from the
//   context's pool.
// - It stops at CW_END (status 0) or after the first instruction that sets a
//   non-zero status; the element list stays as that instruction left it.
// - It always ends: a kind-1 rule makes at most CW_MAX_PASSES passes and a run
//   executes at most CW_MAX_STEPS instructions (see below).
// - No instruction writes into a list's end node or outside an element or
//   block, whatever the data; a section accepted by cw_check_section also
//   reads nothing outside its section and the phoneme table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ttsctx.h"

// Statuses of a run. (status & 0xF0) == 0x40 always means the element pool
// ran out; no other status lies in that group.
enum : uint16_t {
  CW_OK = 0x00,
  CW_ST_BAD_OPCODE = 0x10,       // undefined opcode
  CW_ST_BAD_LAYOUT = 0x11,       // decoder: rule lengths, section end or instruction bounds
  CW_ST_BAD_PATTERN = 0x12,      // decoder: pattern length does not fit its tests and conditions
  CW_ST_BAD_CODE = 0x13,         // decoder: replace code names no phoneme record
  CW_ST_BAD_VARIABLE = 0x14,     // variable index outside 0-9
  CW_ST_ATTR_ABSENT = 0x20,      // attribute to read is absent
  CW_ST_ATTR_NO_VALUE = 0x21,    // attribute to read has no value
  CW_ST_SCALAR_NO_VALUE = 0x22,  // scalar without value cannot be set this way
  CW_ST_VECTOR_EMPTY = 0x23,     // word to delete from an empty vector
  CW_ST_WORD_INDEX = 0x24,       // vector word index outside the value
  CW_ST_VECTOR_FULL = 0x25,      // a vector already holds 127 words
  CW_ST_DIV_ZERO = 0x30,         // CW_DIV by 0; CW_DIV_R 0x31, CW_DIV2 0x32, CW_DIV2_R 0x33
  CW_ST_DIV_R_ZERO = 0x31,
  CW_ST_DIV2_ZERO = 0x32,
  CW_ST_DIV2_R_ZERO = 0x33,
  CW_ST_POOL = 0x40,           // no free element left in the pool
  CW_ST_BAD_CONDITION = 0x50,  // undefined attribute-condition code
  CW_ST_DELETE_ZERO = 0x60,    // delete of zero elements
  CW_ST_END_NODE = 0x61,       // edit or attribute access with the focus on a list's end node
  CW_ST_PASS_LIMIT = 0x80,     // a kind-1 rule reached CW_MAX_PASSES passes
  CW_ST_STEP_LIMIT = 0x81,     // the run reached its instruction limit
  CW_ST_END = 0x90,            // internal: CW_END was executed; cw_run returns 0
};

// Limits of one run. Both lie far above what real programs need: a pass of a
// kind-1 rule that changes the list must make progress, and a list holds at
// most 32767 elements (the pool size is 16-bit), so a converging rule needs
// fewer passes than CW_MAX_PASSES; a few hundred rules over the longest
// phrase stay well below CW_MAX_STEPS instructions. A rule that changes the
// list on every pass, or a program that never reaches its end, stops with
// CW_ST_PASS_LIMIT or CW_ST_STEP_LIMIT. cw_state::step_limit, when non-zero,
// replaces CW_MAX_STEPS for the context (tests use a small one).
enum : uint32_t {
  CW_MAX_PASSES = 65536,
  CW_MAX_STEPS = 1u << 30,
};

// Runs the section `program` over the pending list: 0 when it ends at CW_END,
// otherwise the status that stopped it (CW_ST_BAD_LAYOUT for a null
// program). The poll callback, when installed with a positive interval, is
// called after every interval-th instruction; it must not run rules on the
// same context.
uint16_t cw_run(tts_context *ctx, const uint8_t *program);

// Executes one instruction: reads the opcode at the program counter and runs
// its handler (one table lookup).
void cw_step(tts_context *ctx);

// Decodes a section once, when a rule file is checked, so that a damaged file
// is refused before any run. Reads the image as loaded, in file byte order
// (words high byte first), before CMD_SWAP_RULES: `section` points at the
// section's first word and `length` is the number of bytes of its region
// (data after the section's CW_END is allowed); `phonemes` is the phoneme
// table and `phoneme_bytes` the number of bytes available from its start.
// Checks: every opcode is defined; every rule begins with a begin word, its
// length lies inside the section and its body's instructions end exactly at
// the next rule, or at rules nested inside it that end exactly where it ends
// (at most CW_MAX_NESTING levels; a nested rule never reaches past the rule
// around it, and nothing but rules follows the first nested one); patterns are at least as long as their tests and
// their conditions fill them exactly; every code of CW_REPLACE/CW_REPLACE_NEXT names a record of the phoneme table (and
// the replace word's low byte is a multiple of 12); every variable index is 0-9; the rules are followed by CW_END.
// Returns 0, or the status of the first fault (CW_ST_BAD_OPCODE, CW_ST_BAD_LAYOUT, CW_ST_BAD_PATTERN, CW_ST_BAD_CODE,
// CW_ST_BAD_VARIABLE) with its byte offset from `section` in *fault_at when fault_at is not null. A section it accepts,
// once swapped, runs without reading outside its region and the phoneme table.
// The check is quick for a sound section: it decodes several stretches of
// it side by side and leaves to the careful decoder (below) only the few
// instructions whose operands fix their length; whenever it is not sure, the
// careful decoder decides the whole section. The result and *fault_at are
// always those of cw_check_section_careful.
uint16_t cw_check_section(const uint8_t *section, size_t length, const uint8_t *phonemes, size_t phoneme_bytes,
                          size_t *fault_at);

// The quick path alone: true only for a section that cw_check_section_careful
// accepts; false for every other, and for a sound one it is not sure of
// (tests show that it is sure of the sections the language compiler makes).
bool cw_check_section_quick(const uint8_t *section, size_t length, const uint8_t *phonemes, size_t phoneme_bytes);

// The same check by the careful decoder alone: the section walked once in
// file order, each instruction tested against its rule's end before the
// next is read. The reference that cw_check_section's quick path must agree
// with (tests compare the two); slower.
uint16_t cw_check_section_careful(const uint8_t *section, size_t length, const uint8_t *phonemes, size_t phoneme_bytes,
                                  size_t *fault_at);

// The deepest nesting of rules inside rules that a section may use.
inline constexpr int32_t CW_MAX_NESTING = 64;

// ---- For the handler modules -------------------------------------------------

// A program or table word (machine order; no alignment assumed).
inline uint16_t cw_word(const uint8_t *p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Reads the next program word and advances the program counter.
inline uint16_t cw_fetch(tts_context *ctx) {
  uint16_t v = cw_word(ctx->cw.pc);
  ctx->cw.pc += 2;
  return v;
}

// Reads a 32-bit operand (high word first).
inline uint32_t cw_fetch32(tts_context *ctx) {
  uint32_t hi = cw_fetch(ctx);
  return hi << 16 | cw_fetch(ctx);
}

// True for the pending list's head or tail node: no test matches there and no
// edit writes there.
inline bool cw_is_end(const tts_context *ctx, const phoneme_element *e) {
  return e == &ctx->pending.head || e == &ctx->pending.tail;
}

inline phoneme_element *cw_first(tts_context *ctx) { return ctx->pending.head.next; }
