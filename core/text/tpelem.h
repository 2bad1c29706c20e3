// Phoneme elements, their continuation blocks and the context's element lists.
//
// Every node comes from the context's fixed pool: an element of an utterance,
// or a continuation block that extends an element's attribute area. Both kinds
// share the {next, prev} header, so a block can be spliced into a list like an
// element when it is released. A list has a head and a tail end node; the end
// nodes are full nodes (never in the pool) so that reading an end node's fields
// is always defined: they read as zero.
#pragma once

#include <cstdint>

struct tts_context;

enum : int32_t {
  TPE_INLINE_ATTR_BYTES = 24,  // inline attribute area of an element
  TPE_BLOCK_ATTR_BYTES = 46,   // attribute data of one continuation block
};

struct phoneme_element {
  phoneme_element *next;  // neighbour in the list; for a block: next block or null
  phoneme_element *prev;  // neighbour in the list; for a block: back link
  union {
    struct {
      phoneme_element *cont;  // first continuation block, or null
      int16_t attr_used;      // bytes used in attrs
      int16_t code;           // byte offset of the phoneme record in the phoneme table
      uint16_t mark_hi;       // marker bits 16-23
      uint16_t mark_lo;       // marker bits 0-15
      uint32_t features;      // feature word (phoneme record words 2-3)
      uint32_t mask;          // second feature word (record words 4-5)
      int16_t word_length;    // word length value when made or when its word ended
      int16_t duration;       // frames, set by the output stage
      uint8_t attrs[TPE_INLINE_ATTR_BYTES];
    };
    struct {
      int16_t used;  // bytes used in data
      uint8_t data[TPE_BLOCK_ATTR_BYTES];
    } block;
  };
};

// A list: head.next is the first element, tail.prev the last; head.prev is the
// head itself and tail.next the tail itself. Empty: head.next == &tail.
struct elem_list {
  phoneme_element head;
  phoneme_element tail;
};

// Makes a list empty without visiting its elements.
void tpe_list_clear(elem_list &list);

// Element list operations (see tpelem.cpp).
phoneme_element *tpe_alloc(tts_context *ctx);
void tpe_release(tts_context *ctx, phoneme_element *first, phoneme_element *stop);
void tpe_release_pending(tts_context *ctx);
void tpe_release_saved(tts_context *ctx);
void tpe_release_all(tts_context *ctx);
void tpe_save(tts_context *ctx);
void tpe_restore(tts_context *ctx);
int32_t tpe_copy_saved(tts_context *ctx);
int32_t tps_free_count(tts_context *ctx);

// Rebuilds the four lists empty and makes every pool node free again. The
// free list then holds, in effect, every pool node in array order: a node
// joins it the first time it is taken (tpe_alloc takes the list's nodes
// first, then the pool's in array order), so a context that speaks a short
// text never touches the rest of its pool.
void tts_init_lists(tts_context *ctx);

// Phonetic strings. The phoneme table is walked record by record; a symbol
// key holds a two-character symbol's first character in its high byte, a
// one-character symbol's character with a high byte of 0.
const uint8_t *tps_find_symbol(tts_context *ctx, uint16_t key);
// Appends the element of the symbol at `text` (two characters tried first) to
// the pending list: 1 or 2 characters consumed, 1 also when the character has
// no symbol (it is dropped), -1 when the pool is empty.
int16_t tps_symbol(tts_context *ctx, const char *text);
// Converts [first, end) to elements on the pending list, with the separator
// element before and after when `separators` is 1: 0, or 0x40 when the pool ran out.
uint16_t tps_parse(tts_context *ctx, int32_t separators, const char *first, const char *end);
// As tps_parse; on pool exhaustion with a non-empty saved list, marks the
// phrase as overflowed and releases the pending and saved lists.
uint16_t tps_to_elements(tts_context *ctx, int32_t separators, const char *first, const char *end);
// Writes the symbols of [first, stop) into buffer (at most size - 1
// characters and a terminating zero) or, with a null buffer, hands each
// element's symbol to the phoneme callback.
void tpe_to_string(tts_context *ctx, phoneme_element *first, phoneme_element *stop, char *buffer, int32_t size);
