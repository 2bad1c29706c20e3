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
