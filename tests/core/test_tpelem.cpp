// Element lists and phonetic strings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rule_image_builder.h"
#include "tpelem.h"
#include "ttsctx.h"

namespace {

std::string symbols(tts_context *ctx, elem_list &list) {
  char buffer[256];
  tpe_to_string(ctx, list.head.next, &list.tail, buffer, sizeof buffer);
  return buffer;
}

int32_t length(const elem_list &list) {
  int32_t n = 0;
  for (const phoneme_element *e = list.head.next; e != &list.tail; e = e->next) ++n;
  return n;
}

uint16_t convert(tts_context *ctx, const char *text, int32_t separators = 0) {
  return tps_to_elements(ctx, separators, text, text + std::strlen(text));
}

RuleImageBuilder letters(bool with_space = true) {
  RuleImageBuilder b;
  if (with_space) b.add_symbols({" "});
  b.add_symbols({"a", "b", "c", "ch", "d"});
  return b;
}

// Hangs `count` continuation blocks from element e, each with distinct data.
void add_blocks(tts_context *ctx, phoneme_element *e, int32_t count) {
  phoneme_element *back = e;
  for (int32_t i = 0; i < count; ++i) {
    phoneme_element *b = tpe_alloc(ctx);
    ASSERT_NE(b, nullptr);
    b->block.used = static_cast<int16_t>(10 + i);
    std::memset(b->block.data, 0x30 + i, sizeof b->block.data);
    b->prev = back;
    b->next = nullptr;
    (back == e ? e->cont : back->next) = b;
    back = b;
  }
}

TEST(Elements, ReleasingReturnsContinuationBlocksToo) {
  TestCore core(letters(), 10);
  tts_context *ctx = core.ctx;
  ASSERT_EQ(convert(ctx, "abc"), 0);
  add_blocks(ctx, ctx->pending.head.next->next, 2);  // "b" gets two blocks
  ASSERT_EQ(tps_free_count(ctx), 5);
  phoneme_element *b = ctx->pending.head.next->next;
  phoneme_element *c = b->next;
  tpe_release(ctx, b, c);  // releases the element and its two blocks
  EXPECT_EQ(tps_free_count(ctx), 8);
  EXPECT_EQ(symbols(ctx, ctx->pending), "ac");
  EXPECT_EQ(ctx->pending.head.next->next, c);
  EXPECT_EQ(c->prev, ctx->pending.head.next);
  tpe_release_pending(ctx);
  EXPECT_EQ(tps_free_count(ctx), 10);
  EXPECT_EQ(length(ctx->pending), 0);
  // Every node can be taken again.
  for (int32_t i = 0; i < 10; ++i) EXPECT_NE(tpe_alloc(ctx), nullptr);
  EXPECT_EQ(tpe_alloc(ctx), nullptr);
}

// The pool's nodes are handed out in array order after the nodes given
// back (last given back first), each bare; a reset of the lists frees every
// node again, in array order, whatever was taken or given back before.
TEST(Elements, NodesComeGivenBackFirstThenInPoolOrder) {
  TestCore core(letters(), 5);
  tts_context *ctx = core.ctx;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(tps_free_count(ctx), 5);
    phoneme_element *p0 = tpe_alloc(ctx);
    phoneme_element *p1 = tpe_alloc(ctx);
    EXPECT_EQ(p0, &ctx->pool[0]);
    EXPECT_EQ(p1, &ctx->pool[1]);
    EXPECT_EQ(tps_free_count(ctx), 3);
    for (phoneme_element *e : {p0, p1}) {
      EXPECT_EQ(e->next, nullptr);
      EXPECT_EQ(e->prev, nullptr);
      EXPECT_EQ(e->cont, nullptr);
    }
    // On the pending list, then given back: p0, then p1, which comes first.
    for (phoneme_element *e : {p0, p1}) {
      e->prev = ctx->pending.tail.prev;
      e->next = &ctx->pending.tail;
      ctx->pending.tail.prev->next = e;
      ctx->pending.tail.prev = e;
    }
    tpe_release(ctx, p0, p1);
    tpe_release(ctx, p1, &ctx->pending.tail);
    EXPECT_EQ(tps_free_count(ctx), 5);
    std::vector<phoneme_element *> order;
    for (phoneme_element *e; (e = tpe_alloc(ctx)) != nullptr;) {
      order.push_back(e);
      e->cont = e;  // left behind by whoever took it
    }
    const std::vector<phoneme_element *> want = {p1, p0, &ctx->pool[2], &ctx->pool[3], &ctx->pool[4]};
    EXPECT_EQ(order, want);
    EXPECT_EQ(tps_free_count(ctx), 0);
    tts_init_lists(ctx);
  }
}

TEST(Elements, SaveRestoreAndBoundary) {
  TestCore core(letters(), 12);
  tts_context *ctx = core.ctx;
  ASSERT_EQ(convert(ctx, "ab"), 0);
  tpe_save(ctx);
  ASSERT_EQ(convert(ctx, "cd"), 0);
  phoneme_element *c = ctx->pending.head.next;
  tpe_save(ctx);
  EXPECT_EQ(ctx->saved_boundary, c);
  EXPECT_EQ(symbols(ctx, ctx->saved), "abcd");
  EXPECT_EQ(length(ctx->pending), 0);
  tpe_save(ctx);  // nothing pending: the boundary goes
  EXPECT_EQ(ctx->saved_boundary, nullptr);
  EXPECT_EQ(symbols(ctx, ctx->saved), "abcd");

  ASSERT_EQ(convert(ctx, "d"), 0);
  c = ctx->pending.head.next;
  tpe_save(ctx);
  ASSERT_EQ(convert(ctx, "a"), 0);  // left on the pending list before a restore
  tpe_restore(ctx);
  EXPECT_EQ(symbols(ctx, ctx->pending), "d");
  EXPECT_EQ(symbols(ctx, ctx->saved), "abcd");
  EXPECT_EQ(ctx->saved_boundary, nullptr);
  EXPECT_EQ(tps_free_count(ctx), 7);  // the stray element went back to the pool
  tpe_restore(ctx);                   // no boundary: nothing happens
  EXPECT_EQ(symbols(ctx, ctx->pending), "d");
  tpe_release_all(ctx);
  EXPECT_EQ(tps_free_count(ctx), 12);
}

TEST(Elements, CopySavedCopiesFieldsAndBlocks) {
  TestCore core(letters(), 20);
  tts_context *ctx = core.ctx;
  ASSERT_EQ(convert(ctx, "ab"), 0);
  phoneme_element *a = ctx->pending.head.next;
  a->attr_used = 6;
  a->attrs[0] = 0x81;
  a->duration = 9;
  a->word_length = 4;
  add_blocks(ctx, a->next, 2);
  tpe_save(ctx);
  ASSERT_EQ(tpe_copy_saved(ctx), 0);
  ASSERT_EQ(symbols(ctx, ctx->pending), "ab");
  const phoneme_element *ca = ctx->pending.head.next;
  EXPECT_NE(ca, a);
  EXPECT_EQ(ca->attr_used, 6);
  EXPECT_EQ(ca->attrs[0], 0x81);
  EXPECT_EQ(ca->word_length, 4);
  EXPECT_EQ(ca->duration, 0);  // computed at output, not copied
  EXPECT_EQ(ca->code, a->code);
  const phoneme_element *cb = ca->next;
  ASSERT_NE(cb->cont, nullptr);
  EXPECT_NE(cb->cont, a->next->cont);
  EXPECT_EQ(cb->cont->prev, cb);
  EXPECT_EQ(cb->cont->block.used, 10);
  const phoneme_element *second = cb->cont->next;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->prev, cb->cont);
  EXPECT_EQ(second->block.used, 11);
  EXPECT_EQ(second->block.data[45], 0x31);
  EXPECT_EQ(second->next, nullptr);
  EXPECT_EQ(tps_free_count(ctx), 20 - 2 * 4);
}

TEST(Elements, CopySavedWithTooSmallAPoolTakesNothing) {
  // The saved word needs 4 nodes to copy: "a", "b" and its block, "c".
  for (int16_t spare = 0; spare <= 4; ++spare) {
    TestCore core(letters(), static_cast<int16_t>(5 + spare));
    tts_context *ctx = core.ctx;
    ASSERT_EQ(convert(ctx, "abc"), 0);
    add_blocks(ctx, ctx->pending.head.next->next, 1);
    tpe_save(ctx);
    ASSERT_EQ(convert(ctx, "d"), 0);  // already pending: stays
    const int32_t free_before = tps_free_count(ctx);
    ASSERT_EQ(free_before, spare);
    const int32_t result = tpe_copy_saved(ctx);
    if (spare < 4) {
      EXPECT_EQ(result, 1) << spare;
      EXPECT_EQ(tps_free_count(ctx), free_before) << spare;
      EXPECT_EQ(symbols(ctx, ctx->pending), "d");
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(symbols(ctx, ctx->pending), "dabc");
      EXPECT_EQ(tps_free_count(ctx), 0);
    }
    EXPECT_EQ(symbols(ctx, ctx->saved), "abc");
  }
}

TEST(PhoneticStrings, SeparatorsAndTwoCharacterSymbols) {
  struct Case {
    bool space_symbol;
    bool two_char;
    const char *text;
    int32_t separators;
    int32_t elements;
  };
  const Case cases[] = {
      {true, true, "ch", 1, 3},   {true, false, "ch", 1, 4}, {false, true, "ch", 1, 1},
      {false, false, "ch", 1, 2}, {true, true, "ch", 0, 1},  {true, true, "cxh", 0, 2},  // 'x' has no symbol
      {true, true, "", 1, 2},     {true, true, "chc", 0, 2},
  };
  for (const Case &c : cases) {
    RuleImageBuilder b;
    if (c.space_symbol) b.add_symbols({" "});
    b.add_symbols({"c", "h"});
    if (c.two_char) b.add_symbols({"ch"});
    TestCore core(b, 10);
    ASSERT_EQ(convert(core.ctx, c.text, c.separators), 0);
    EXPECT_EQ(length(core.ctx->pending), c.elements)
        << c.space_symbol << c.two_char << " '" << c.text << "' " << c.separators;
  }
  // The second character of a pair is only looked at inside the range.
  TestCore core(letters(), 10);
  const char *text = "ch";
  ASSERT_EQ(tps_parse(core.ctx, 0, text, text + 1), 0);
  EXPECT_EQ(symbols(core.ctx, core.ctx->pending), "c");
}

TEST(PhoneticStrings, NewElementsTakeRecordAndContextValues) {
  RuleImageBuilder b;
  b.phonemes.push_back({"a", 0x01020304, 0x0A0B0C0D, {}});
  b.phonemes.push_back({"ch", 0x11223344, 0x55667788, {0x8102, 5}});
  TestCore core(b, 4);
  tts_context *ctx = core.ctx;
  ctx->marker_hi = 0x12;
  ctx->marker_lo = 0x3456;
  ctx->word_length = 7;
  EXPECT_EQ(tps_symbol(ctx, "cha"), 2);
  const phoneme_element *e = ctx->pending.tail.prev;
  EXPECT_EQ(e->code, b.phoneme_code(1));
  EXPECT_EQ(e->features, 0x11223344u);
  EXPECT_EQ(e->mask, 0x55667788u);
  EXPECT_EQ(e->mark_hi, 0x12);
  EXPECT_EQ(e->mark_lo, 0x3456);
  EXPECT_EQ(e->word_length, 7);
  EXPECT_EQ(e->attr_used, 0);
  EXPECT_EQ(e->cont, nullptr);
  EXPECT_EQ(tps_find_symbol(ctx, 'c' << 8 | 'h'), ctx->phoneme_table + b.phoneme_code(1));
  EXPECT_EQ(tps_find_symbol(ctx, 'z'), nullptr);
  EXPECT_EQ(tps_symbol(ctx, "z"), 1);  // dropped
  EXPECT_EQ(length(ctx->pending), 1);
  while (tpe_alloc(ctx)) {
  }
  EXPECT_EQ(tps_symbol(ctx, "a"), -1);
}

TEST(PhoneticStrings, PoolExhaustion) {
  TestCore core(letters(), 5);
  tts_context *ctx = core.ctx;
  // With an empty saved list the converted part stays pending.
  EXPECT_EQ(convert(ctx, "abcdabcd", 1), 0x40);
  EXPECT_EQ(length(ctx->pending), 5);
  EXPECT_EQ(ctx->word_state, 0);
  tpe_release_pending(ctx);
  // With words saved, the phrase is marked as overflowed and both lists go.
  ASSERT_EQ(convert(ctx, "ab"), 0);
  tpe_save(ctx);
  EXPECT_EQ(convert(ctx, "abcd"), 0x40);
  EXPECT_EQ(ctx->word_state & 1, 1);
  EXPECT_EQ(length(ctx->pending), 0);
  EXPECT_EQ(length(ctx->saved), 0);
  EXPECT_EQ(tps_free_count(ctx), 5);
}

TEST(PhoneticStrings, ToStringIntoASmallBuffer) {
  struct Case {
    const char *text;
    int32_t size;
    const char *expected;
  };
  const Case cases[] = {
      {"chchchchchchchchchchchchchchchchchchchchchchchchchchchchchch", 45,
       "chchchchchchchchchchchchchchchchchchchchchch"},  // 44 characters
      // One-character symbols: an element is written only while more than 2 bytes remain.
      {"abababababababababababababababababababababababab", 45, "abababababababababababababababababababababa"},
      {"chchchchchchchchchchchchchchchchchchchchchcha", 45, "chchchchchchchchchchchchchchchchchchchchchch"},
      {"chchchchchchchchchchchchchchchchchchchchchach", 45, "chchchchchchchchchchchchchchchchchchchchcha"},
      {"ab", 3, "a"},
      {"ch", 3, "ch"},
      {"ab", 2, ""},
      {"ab", 1, ""},
  };
  for (const Case &c : cases) {
    TestCore core(letters(), 80);
    ASSERT_EQ(convert(core.ctx, c.text), 0);
    std::vector<char> buffer(static_cast<size_t>(c.size) + 1, '#');  // one guard byte
    tpe_to_string(core.ctx, core.ctx->pending.head.next, &core.ctx->pending.tail, buffer.data(), c.size);
    EXPECT_STREQ(buffer.data(), c.expected) << c.text << " " << c.size;
    EXPECT_LE(std::strlen(buffer.data()), static_cast<size_t>(c.size - 1));
    EXPECT_EQ(buffer[static_cast<size_t>(c.size)], '#');
  }
}

TEST(PhoneticStrings, ToStringWithoutBufferCallsThePhonemeCallback) {
  TestCore core(letters(), 10);
  std::vector<std::string> got;
  tts_ctrl(core.ctx, CMD_USER_DATA, reinterpret_cast<intptr_t>(&got));
  auto cb = +[](void *user, const char *text) { static_cast<std::vector<std::string> *>(user)->push_back(text); };
  ASSERT_EQ(convert(core.ctx, "chab", 1), 0);
  tpe_to_string(core.ctx, core.ctx->pending.head.next, &core.ctx->pending.tail, nullptr, 0);  // no callback yet
  EXPECT_TRUE(got.empty());
  tts_ctrl(core.ctx, CMD_PHONEME_CB, reinterpret_cast<intptr_t>(cb));
  tpe_to_string(core.ctx, core.ctx->pending.head.next, &core.ctx->pending.tail, nullptr, 0);
  EXPECT_EQ(got, (std::vector<std::string>{" ", "ch", "a", "b", " "}));
}

}  // namespace
