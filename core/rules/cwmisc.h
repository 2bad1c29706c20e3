// Rule interpreter: element attributes.
//
// An element's attribute entries form one byte stream: its 24-byte inline
// area, then its continuation blocks in chain order (46 bytes each). Every
// area but the last is full. An entry is a header word (key in the high byte,
// bit 15 of the header set for a scalar key 0x80-0xFF; data length in bytes
// in bits 1-7; length 0 = no value) followed by its data, and may run from
// one area into the next. Entries are kept in descending order of their key
// (compared as signed 16-bit words), so vector keys 0x7F-0x00 come before
// scalar keys 0xFF-0x80. A phoneme record holds defaults (from its word 6 on)
// in ascending order; an own entry, also one without value, hides a default.
//
// Positions are byte offsets in the stream. Blocks come from the context's
// pool and go back to the front of the free list as soon as they are empty.
// A write that needs more room than the pool has (status 0x40) changes
// nothing, so the stream stays consistent.
//
// Attribute opcodes: W1 (low byte key, high byte a signed mode: negative
// clear or delete, 0 set, positive create or insert), then for a vector key
// W2 (bits 9-15 a 7-bit signed word index k: k >= 0 word k, k < 0 word
// n + 1 + k; bit 7 selects the high byte, else the low byte). A vector word's
// high byte reads as a signed number, its low byte as an unsigned one.
//
// Results beyond the plain cases: a word index outside the value gives
// status 0x24 on a read, an insert or a delete of an own word (a write with
// mode 0 outside the value changes nothing, and a delete from a copied default
// past its last word removes the last word); an insert into a vector of 127
// words gives 0x25; a default without value reads as 0x21; any attribute
// opcode with the focus on an end node gives 0x61.
#pragma once

#include <cstdint>

struct tts_context;
struct phoneme_element;

// Stream access. Positions must lie inside the stream (cw_attr_stream_len).
int32_t cw_attr_stream_len(const phoneme_element *e);
uint16_t cw_attr_get(phoneme_element *e, int32_t pos);
void cw_attr_put(phoneme_element *e, int32_t pos, uint16_t value);

// The element's own entry for key word `key` (key in the high byte): the
// header's position, or -1. Found: sets the last-word position; not found:
// sets the insert position (where such an entry belongs).
int32_t cw_attr_find_own(tts_context *ctx, phoneme_element *e, uint16_t key);
// The default for `key` in the element's phoneme record, also one without
// value: a pointer to its header, or null.
const uint8_t *cw_attr_find_def(tts_context *ctx, const phoneme_element *e, uint16_t key);
// Opens n bytes (even) at position pos of e's stream, taking as many blocks
// from the pool as needed: 1, or 0 when the pool has too few (nothing changed).
int32_t cw_attr_reserve(tts_context *ctx, phoneme_element *e, int32_t pos, int32_t n);
// Removes the two bytes at pos; an emptied last block goes back to the pool.
void cw_attr_remove(tts_context *ctx, phoneme_element *e, int32_t pos);

// Opcode handlers.
void cw_op_get_attr(tts_context *ctx);     // CW_GET_ATTR
void cw_op_set_attr_s8(tts_context *ctx);  // CW_SET_ATTR_S8
void cw_op_set_attr_u8(tts_context *ctx);  // CW_SET_ATTR_U8
void cw_op_set_attr(tts_context *ctx);     // CW_SET_ATTR
