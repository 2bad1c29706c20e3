// Element edits.
#include "cw_test_util.h"

namespace cwt {
namespace {

using CwElem = CwTest;

// Hangs `n` blocks from the pool onto e as a full stream of attribute data.
void attach_blocks(tts_context *ctx, phoneme_element *e, int32_t n) {
  e->attr_used = TPE_INLINE_ATTR_BYTES;
  phoneme_element *back = e;
  for (int32_t i = 0; i < n; ++i) {
    phoneme_element *b = tpe_alloc(ctx);
    b->prev = back;
    b->next = nullptr;
    b->block.used = i + 1 < n ? TPE_BLOCK_ATTR_BYTES : 2;
    if (back == e)
      e->cont = b;
    else
      back->next = b;
    back = b;
  }
}

TEST_F(CwElem, DeleteRemovesFromTheFocusAndRetriesAtTheSameStart) {
  parse("ABED");
  phoneme_element *b = elem(1);
  phoneme_element *e = elem(2);
  const Words prog =
      section({rule(count_attempt() + Words{CW_FOCUS_CODE, code("A"), CW_MATCH_CODE, code("B"), CW_FOCUS_NEXT,
                                            CW_DELETE, 0xFF02})});  // the count word's high byte is not used
  ctx->cw.v[0] = 0;
  EXPECT_EQ(run(prog), 0);
  EXPECT_EQ(text(), "AD");
  EXPECT_EQ(ctx->cw.v[0], 4);  // A, A again on the shortened list, D, the tail
  EXPECT_EQ(ctx->free_list.head.next, b);
  EXPECT_EQ(b->next, e);
  EXPECT_EQ(node_total(), ctx->pool_size);
}

TEST_F(CwElem, DeleteOfZeroElementsStopsWith0x60) {
  parse("AB");
  EXPECT_EQ(run(section({rule({CW_FOCUS_CODE, code("A"), CW_DELETE, 0x0100})})), CW_ST_DELETE_ZERO);
  EXPECT_EQ(text(), "AB");
}

TEST_F(CwElem, DeleteTakesTheContinuationBlocksAlong) {
  parse("ABC");
  const int32_t before = free_count();
  attach_blocks(ctx, elem(1), 2);
  EXPECT_EQ(run(section({rule({CW_SCAN_CODE, code("B"), CW_DELETE, 1})})), 0);
  EXPECT_EQ(text(), "AC");
  EXPECT_EQ(free_count(), before + 1);
  EXPECT_EQ(node_total(), ctx->pool_size);
}

TEST_F(CwElem, ReplaceReusesTheRemovedNodeAndItsFormerBlocks) {
  parse("ABC");
  phoneme_element *b = elem(1);
  attach_blocks(ctx, b, 2);
  phoneme_element *first_block = b->cont;
  phoneme_element *second_block = first_block->next;
  b->mark_hi = 0x12;
  b->mark_lo = 0x3456;
  const int32_t before = free_count();
  EXPECT_EQ(run(section({rule(Words{CW_SCAN_CODE, code("B")} + replace(1, {code("X"), code("Y")}))})), 0);
  EXPECT_EQ(text(), "AXYC");
  EXPECT_EQ(elem(1), b);
  EXPECT_EQ(elem(2), first_block);
  EXPECT_EQ(ctx->free_list.head.next, second_block);
  EXPECT_EQ(free_count(), before + 1);
  for (int i : {1, 2}) {
    phoneme_element *n = elem(i);
    EXPECT_EQ(n->cont, nullptr);
    EXPECT_EQ(n->attr_used, 0);
    EXPECT_EQ(n->mark_hi, 0x12);
    EXPECT_EQ(n->mark_lo, 0x3456);
    EXPECT_EQ(n->mask, 0xFFFFFFFFu);
  }
  EXPECT_EQ(node_total(), ctx->pool_size);
}

TEST_F(CwElem, ReplaceForms) {
  struct Case {
    const char *name;
    const char *list;
    Words edit;  // after CW_SCAN_CODE B
    const char *expected;
    const char *focus;  // symbol of the focus afterwards
  } cases[] = {
      {"one by one", "ABC", replace(1, {code("X")}), "AXC", "X"},
      {"insert before the focus", "ABC", replace(0, {code("X")}), "AXBC", "X"},
      {"two removed, none inserted", "ABCD", replace(2, {}), "AD", "A"},
      {"two removed, three inserted", "ABCD", replace(2, {code("X"), code("Y"), code("Z")}), "AXYZD", "Z"},
      {"removal stops at the tail", "ABC", replace(5, {code("X")}), "AX", "X"},
      {"replace next", "ABC", replace(1, {code("X")}, CW_REPLACE_NEXT), "ABX", "X"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    tpe_release_pending(ctx);
    parse(c.list);
    // Markers tell the elements apart: the last removed one's travel to the new ones.
    for (int32_t i = 0; elem(i) != &ctx->pending.tail; ++i) elem(i)->mark_lo = static_cast<uint16_t>(10 + i);
    EXPECT_EQ(run(section({rule(Words{CW_SCAN_CODE, code("B")} + c.edit + Words{CW_SETFEAT} + vm(0x100, 0))})), 0);
    EXPECT_EQ(text(), c.expected);
    // The SETFEAT after the replace marks the focus.
    for (int32_t i = 0; elem(i) != &ctx->pending.tail; ++i) {
      phoneme_element *e = elem(i);
      char sym[4];
      tpe_to_string(ctx, e, e->next, sym, sizeof sym);
      EXPECT_EQ((e->features & 0x100) != 0, std::string(sym) == c.focus) << i;
    }
    EXPECT_EQ(node_total(), ctx->pool_size);
  }
  // Marker words: 0 when nothing was removed, else those of the last removed element.
  tpe_release_pending(ctx);
  parse("ABCD");
  for (int32_t i = 0; i < 4; ++i) elem(i)->mark_lo = static_cast<uint16_t>(10 + i);
  EXPECT_EQ(run(section({rule(Words{CW_SCAN_CODE, code("B")} + replace(2, {code("X"), code("Y"), code("Z")}) +
                              Words{CW_SCAN_CODE, code("D")} + replace(0, {code("E")}))})),
            0);
  EXPECT_EQ(text(), "AXYZED");
  EXPECT_EQ(elem(1)->mark_lo, 12);
  EXPECT_EQ(elem(3)->mark_lo, 12);
  EXPECT_EQ(elem(4)->mark_lo, 0);
}

TEST_F(CwElem, ReplaceThatRunsOutOfNodesStopsWith0x40) {
  build(default_phonemes(), 4);
  parse("AB");
  EXPECT_EQ(run(section({rule(Words{CW_FOCUS_CODE, code("A")} +
                              replace(1, {code("X"), code("Y"), code("Z"), code("X")}) + Words{CW_CHANGED})})),
            CW_ST_POOL);
  EXPECT_EQ(text(), "XYZB");
  EXPECT_EQ(free_count(), 0);
  EXPECT_EQ(node_total(), ctx->pool_size);
}

TEST_F(CwElem, SetFeatAndItsNextForm) {
  parse("AB");
  elem(1)->features = 6;
  elem(1)->mask = 0;
  EXPECT_EQ(run(section({rule(Words{CW_FOCUS_CODE, code("A"), CW_SETFEAT_NEXT} + vm(1, 3))})), 0);
  EXPECT_EQ(elem(1)->features, 5u);
  EXPECT_EQ(elem(1)->mask, 3u);
  EXPECT_EQ(ctx->cw.changed, 1);
  EXPECT_EQ(elem(0)->features, F_VOWEL | F_PAIR);
}

TEST_F(CwElem, MarkPairFindsEqualNeighboursWithThePairBits) {
  struct Case {
    const char *list;
    int32_t first;  // index of the pair's first element, -1 for none
  } cases[] = {{"BAAB", 1}, {"BBEE", -1}, {"ABAB", -1}, {"A", -1}, {"", -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.list);
    tpe_release_pending(ctx);
    parse(c.list);
    for (int32_t i = 0; elem(i) != &ctx->pending.tail; ++i) elem(i)->mask = 0;
    ctx->cw.v[0] = 0;
    EXPECT_EQ(run(section({rule(count_attempt() + Words{CW_MARK_PAIR})})), 0);
    for (int32_t i = 0; elem(i) != &ctx->pending.tail; ++i) {
      const bool marked = c.first >= 0 && (i == c.first || i == c.first + 1);
      EXPECT_EQ((elem(i)->features & 4) != 0, marked) << i;
      EXPECT_EQ((elem(i)->mask & 4) != 0, marked) << i;
    }
    // Found: the rule goes on at the next start (the pair's second element);
    // not found: the rule ends after one attempt.
    EXPECT_EQ(ctx->cw.v[0], c.first >= 0 ? 2 : 1);
  }
  // Only the first element's feature word is looked at, and it needs both
  // bit values 0x10000 and 0x2.
  struct Bits {
    uint32_t first, second;
    bool found;
  } bits[] = {{0x10002, 0, true}, {0x00002, 0x10002, false}, {0x10000, 0x10002, false}, {0x10006, 0x10002, true}};
  for (const Bits &c : bits) {
    SCOPED_TRACE(testing::Message() << std::hex << c.first << " " << c.second);
    tpe_release_pending(ctx);
    parse("BB");
    elem(0)->features = c.first;
    elem(1)->features = c.second;
    EXPECT_EQ(run(section({rule({CW_MARK_PAIR})})), 0);
    EXPECT_EQ(elem(1)->features & 4, c.found ? 4u : c.second & 4);
    EXPECT_EQ(ctx->cw.changed, c.found ? 1 : 0);
  }
}

TEST_F(CwElem, MovingTheFocusAndTheCurrentElement) {
  // CW_LEFT_OF_FOCUS on the first element fails the attempt.
  parse("AB");
  ctx->cw.v[0] = 0;
  EXPECT_EQ(run(section({rule(count_attempt() + Words{CW_FOCUS_CODE, code("A"), CW_LEFT_OF_FOCUS, CW_DELETE, 1})})), 0);
  EXPECT_EQ(text(), "AB");
  EXPECT_EQ(ctx->cw.v[0], 3);
  // CW_GOTO_FIRST and CW_GOTO_LAST on an empty list rest on the end nodes.
  tpe_release_pending(ctx);
  EXPECT_EQ(run(section({rule({CW_GOTO_LAST})})), 0);
  EXPECT_EQ(ctx->cw.current, &ctx->pending.head);
  EXPECT_EQ(run(section({rule({CW_GOTO_FIRST})})), 0);
  EXPECT_EQ(ctx->cw.current, &ctx->pending.tail);
  // CW_FOCUS_NEXT moves the focus, not the current element.
  parse("ABC");
  EXPECT_EQ(run(section({rule({CW_FOCUS_CODE, code("A"), CW_FOCUS_NEXT, CW_FOCUS_NEXT, CW_MATCH_CODE, code("B"),
                               CW_MATCH_CODE, code("C"), CW_DELETE, 1})})),
            0);
  EXPECT_EQ(text(), "AB");
}

TEST_F(CwElem, EditsWithTheFocusOnAnEndNodeStopWith0x61) {
  const uint16_t A = code("A");
  const Words on_tail = {CW_FOCUS_CODE, A, CW_FOCUS_NEXT};         // the focus steps past the last element
  const Words on_head = Words{CW_FOCUS_CODE, A} + replace(1, {});  // the focus is the element before: the head
  struct Case {
    const char *name;
    Words prog;
  } cases[] = {
      {"delete on tail", on_tail + Words{CW_DELETE, 1}},
      {"replace on tail", on_tail + replace(1, {code("X")})},
      {"setfeat on tail", on_tail + Words{CW_SETFEAT} + vm(1, 1)},
      {"setfeat next on tail", on_tail + Words{CW_SETFEAT_NEXT} + vm(1, 1)},
      {"replace next on tail", on_tail + replace(0, {code("X")}, CW_REPLACE_NEXT)},
      {"set attr on tail", on_tail + Words{CW_LOAD, 1, CW_SET_ATTR, 0x0095}},
      {"set attr s8 on tail", on_tail + Words{CW_SET_ATTR_S8, 0x0110, 0xFE00}},
      {"get attr on tail", on_tail + Words{CW_GET_ATTR, 0x0093}},
      {"delete on head", on_head + Words{CW_DELETE, 1}},
      {"replace on head", on_head + replace(0, {code("X")})},
      {"setfeat on head", on_head + Words{CW_SETFEAT} + vm(1, 1)},
      {"set attr u8 on head", on_head + Words{CW_SET_ATTR_U8, 0x0193}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    tpe_release_pending(ctx);
    parse("A");
    EXPECT_EQ(run(section({rule(c.prog)})), CW_ST_END_NODE);
    for (const phoneme_element *end : {&ctx->pending.head, &ctx->pending.tail}) {
      EXPECT_EQ(end->features, 0u);
      EXPECT_EQ(end->mask, 0u);
      EXPECT_EQ(end->attr_used, 0);
      EXPECT_EQ(end->cont, nullptr);
    }
    EXPECT_EQ(ctx->pending.head.prev, &ctx->pending.head);
    EXPECT_EQ(ctx->pending.tail.next, &ctx->pending.tail);
    EXPECT_EQ(node_total(), ctx->pool_size);
  }
}

TEST_F(CwElem, EditsWithTheStartPastTheFocusLeaveNoPointerOnAFreedNode) {
  // CW_SKIP_CODE moves the start past the focus; removing the focus then
  // removes the element before the start. A pointer left there would walk
  // into the free list; the small instruction limit turns that into a
  // failure instead of a long loop.
  struct Case {
    const char *name;
    Words edit;
    const char *expected;
  } cases[] = {
      {"delete", {CW_DELETE, 1}, "BCD"},
      {"replace by none", replace(1, {}) + Words{CW_CHANGED}, "BCD"},
      {"replace by two", replace(2, {code("X"), code("Y")}) + Words{CW_CHANGED}, "XYCD"},
  };
  ctx->cw.step_limit = 10000;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    tpe_release_pending(ctx);
    parse("ABCD");
    EXPECT_EQ(run(section({rule(Words{CW_FOCUS_CODE, code("A"), CW_SKIP_CODE, code("B")} + c.edit)})), 0);
    EXPECT_EQ(text(), c.expected);
    EXPECT_EQ(node_total(), ctx->pool_size);
  }
}

}  // namespace
}  // namespace cwt
