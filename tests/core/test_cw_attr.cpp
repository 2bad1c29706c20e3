// Attribute reads and writes, and the growing and shrinking of attribute streams.
#include "cw_test_util.h"

#include "cwmisc.h"

namespace cwt {
namespace {

uint16_t w1(int32_t mode, uint8_t key) { return static_cast<uint16_t>((mode & 0xFF) << 8 | key); }
uint16_t w2(int32_t k, bool high = false) { return static_cast<uint16_t>((k & 0x7F) << 9 | (high ? 0x80 : 0)); }

class CwAttr : public CwTest {
 protected:
  // Runs `ops` with the focus on the first element whose symbol is `on`.
  uint16_t on(const char *symbol, const Words &ops) {
    return run(section({rule(Words{CW_SCAN_CODE, code(symbol)} + ops)}));
  }
  // ACC := value (any 32-bit value), then the write.
  static Words set(int32_t mode, uint8_t key, int32_t value, int32_t k = 0, bool high = false,
                   uint16_t op = CW_SET_ATTR) {
    Words w{CW_LOAD, s16(value)};
    if (value != static_cast<int16_t>(value)) {
      w = {CW_LOAD, s16(value >> 16), CW_SHL, 16, CW_ADD, s16(value & 0xFFFF)};
      if (value & 0x8000)  // the low half was added sign-extended
        w = w + Words{CW_ADD, 0x4000, CW_ADD, 0x4000, CW_ADD, 0x4000, CW_ADD, 0x4000};
    }
    w = w + Words{op, w1(mode, key)};
    if (key < 0x80) w.push_back(w2(k, high));
    return w;
  }
  static Words get(uint8_t key, int32_t k = 0, bool high = false) {
    Words w{CW_GET_ATTR, key};
    if (key < 0x80) w.push_back(w2(k, high));
    return w;
  }
};

TEST_F(CwAttr, ScalarWritesReadsAndClears) {
  parse("X");
  phoneme_element *x = elem(0);
  // Mode 0 without own entry and without default adds a 4-byte entry; the
  // read gives ACC's low 16 bits.
  EXPECT_EQ(on("X", set(0, 0x95, 0x12345) + get(0x95)), 0);
  EXPECT_EQ(attr_words(x), (Words{0x9502, 0x2345}));
  EXPECT_EQ(ctx->cw.r, 0x2345);
  // Clearing keeps the entry without value; setting it with mode 0 is refused,
  // mode 1 gives it a value again.
  EXPECT_EQ(on("X", set(-1, 0x95, 0)), 0);
  EXPECT_EQ(attr_words(x), (Words{0x9500}));
  EXPECT_EQ(on("X", get(0x95)), CW_ST_ATTR_NO_VALUE);
  EXPECT_EQ(on("X", set(0, 0x95, 3)), CW_ST_SCALAR_NO_VALUE);
  EXPECT_EQ(on("X", set(-1, 0x95, 3)), CW_ST_SCALAR_NO_VALUE);
  EXPECT_EQ(on("X", set(1, 0x95, -7)), 0);
  EXPECT_EQ(attr_words(x), (Words{0x9502, s16(-7)}));
  // Absent everywhere: 0x20, R unchanged, and clearing an absent scalar does nothing.
  ctx->cw.r = 99;
  EXPECT_EQ(on("X", get(0x96)), CW_ST_ATTR_ABSENT);
  EXPECT_EQ(ctx->cw.r, 99);
  EXPECT_EQ(ctx->cw.current, x);
  EXPECT_EQ(on("X", set(-1, 0x96, 0)), 0);
  EXPECT_EQ(attr_words(x), (Words{0x9502, s16(-7)}));
}

TEST_F(CwAttr, EntriesAreKeptInDescendingKeyOrder) {
  parse("X");
  EXPECT_EQ(on("X", set(0, 0x90, 1) + set(1, 0x05, 2, 0) + set(0, 0xA0, 3) + set(1, 0x7F, 4, 0) + set(0, 0x80, 5)), 0);
  EXPECT_EQ(attr_words(elem(0)), (Words{0x7F02, 4, 0x0502, 2, 0xA002, 3, 0x9002, 1, 0x8002, 5}));
}

TEST_F(CwAttr, DefaultsAreReadAndAWriteCopiesThemIntoAnOwnEntry) {
  parse("A");
  phoneme_element *a = elem(0);
  // Defaults: scalar 0x93 = 5, vector 0x10 = {0x0102, 0xFEC8}.
  EXPECT_EQ(on("A", get(0x93)), 0);
  EXPECT_EQ(ctx->cw.r, 5);
  struct Read {
    int32_t k;
    bool high;
    int16_t r;
  } reads[] = {{0, false, 2}, {0, true, 1}, {1, false, 200}, {1, true, -2}, {-2, false, 200}, {-3, true, 1}};
  for (const Read &rd : reads) {
    EXPECT_EQ(on("A", get(0x10, rd.k, rd.high)), 0);
    EXPECT_EQ(ctx->cw.r, rd.r) << rd.k << rd.high;
  }
  EXPECT_EQ(on("A", get(0x10, 2)), CW_ST_WORD_INDEX);
  EXPECT_EQ(on("A", get(0x10, -1)), CW_ST_WORD_INDEX);  // -1 is the position after the last word
  EXPECT_TRUE(attr_words(a).empty());

  struct Copy {
    const char *name;
    Words write;
    Words own;
    uint16_t status;
  } copies[] = {
      {"scalar set", set(0, 0x93, 9), {0x9302, 9}, 0},
      {"scalar clear", set(-1, 0x93, 9), {0x9300}, 0},
      {"vector set low byte of word 1", set(0, 0x10, 0x55, 1), {0x1004, 0x0102, 0xFE55}, 0},
      {"vector set outside the value", set(0, 0x10, 0x55, 2), {0x1004, 0x0102, 0xFEC8}, 0},
      {"vector insert at the end", set(1, 0x10, 0x77, -1, true), {0x1006, 0x0102, 0xFEC8, 0x7700}, 0},
      {"vector insert first", set(1, 0x10, 0x77, 0), {0x1006, 0x0077, 0x0102, 0xFEC8}, 0},
      {"vector insert outside", set(1, 0x10, 0x77, 3), {}, CW_ST_WORD_INDEX},
      {"vector delete the last word", set(-1, 0x10, 0, -1), {0x1002, 0x0102}, 0},
      {"vector delete word 0", set(-1, 0x10, 0, 0), {0x1002, 0xFEC8}, 0},
      {"vector delete past the last word", set(-1, 0x10, 0, 9), {0x1002, 0x0102}, 0},
      {"vector delete before the first word", set(-1, 0x10, 0, -3), {}, CW_ST_WORD_INDEX},
  };
  for (const Copy &c : copies) {
    SCOPED_TRACE(c.name);
    tpe_release_pending(ctx);
    parse("A");
    EXPECT_EQ(on("A", c.write), c.status);
    EXPECT_EQ(attr_words(elem(0)), c.own);
  }
  // After clearing the default scalar, the own entry without value hides the
  // default: a read gives 0x21 and a test on the key fails.
  tpe_release_pending(ctx);
  parse("A");
  ASSERT_EQ(on("A", set(-1, 0x93, 0)), 0);
  EXPECT_EQ(on("A", get(0x93)), CW_ST_ATTR_NO_VALUE);
  EXPECT_EQ(run(section({rule(Words{CW_FOCUS_ELEM} + pattern(-1, {}, cond(0x93, 0)) + Words{CW_DELETE, 1})})), 0);
  EXPECT_EQ(text(), "A");
}

TEST_F(CwAttr, OwnVectorInsertsDeletesAndIndexes) {
  parse("X");
  phoneme_element *x = elem(0);
  // Mode 1 on an absent vector creates one word, whatever the index.
  EXPECT_EQ(on("X", set(1, 0x10, 1, 5)), 0);
  EXPECT_EQ(attr_words(x), (Words{0x1002, 0x0001}));
  EXPECT_EQ(on("X", set(1, 0x10, 2, -1) + set(1, 0x10, 3, -1, true)), 0);
  EXPECT_EQ(attr_words(x), (Words{0x1006, 0x0001, 0x0002, 0x0300}));
  // Appending (k = -1) to a vector of 3 adds a fourth word; k = 0 puts it first.
  EXPECT_EQ(on("X", set(1, 0x10, 4, -1) + set(1, 0x10, 5, 0)), 0);
  EXPECT_EQ(attr_words(x), (Words{0x100A, 0x0005, 0x0001, 0x0002, 0x0300, 0x0004}));
  EXPECT_EQ(on("X", set(0, 0x10, 0x99, 1, true) + set(0, 0x10, 0x98, 9)), 0);
  EXPECT_EQ(attr_words(x), (Words{0x100A, 0x0005, 0x9901, 0x0002, 0x0300, 0x0004}));
  EXPECT_EQ(on("X", set(1, 0x10, 0, 6)), CW_ST_WORD_INDEX);
  EXPECT_EQ(on("X", set(-1, 0x10, 0, 5)), CW_ST_WORD_INDEX);
  EXPECT_EQ(on("X", set(-1, 0x10, 0, -1)), CW_ST_WORD_INDEX);  // n + 1 + k: past the last word
  EXPECT_EQ(on("X", set(-1, 0x10, 0, -2) + set(-1, 0x10, 0, 1)), 0);
  EXPECT_EQ(attr_words(x), (Words{0x1006, 0x0005, 0x0002, 0x0300}));
  EXPECT_EQ(on("X", get(0x10, 1, true)), 0);
  EXPECT_EQ(ctx->cw.r, 0);
  EXPECT_EQ(on("X", get(0x10, 2, true)), 0);
  EXPECT_EQ(ctx->cw.r, 3);
  // Deleting word 0 of a one-word vector leaves an entry without value; again: 0x23.
  EXPECT_EQ(on("X", set(-1, 0x10, 0, 0) + set(-1, 0x10, 0, 0)), 0);
  EXPECT_EQ(on("X", set(-1, 0x10, 0, 0)), 0);
  EXPECT_EQ(attr_words(x), (Words{0x1000}));
  EXPECT_EQ(on("X", set(-1, 0x10, 0, 0)), CW_ST_VECTOR_EMPTY);
  EXPECT_EQ(on("X", get(0x10, 0)), CW_ST_ATTR_NO_VALUE);
}

TEST_F(CwAttr, ByteWritesLimitTheAccumulator) {
  struct Case {
    uint16_t op;
    int32_t value;
    int32_t stored;
  } cases[] = {{CW_SET_ATTR_S8, -200, -127}, {CW_SET_ATTR_S8, -128, -127}, {CW_SET_ATTR_S8, 127, 127},
               {CW_SET_ATTR_S8, 1000, 127},  {CW_SET_ATTR_U8, 300, 255},   {CW_SET_ATTR_U8, -5, 0},
               {CW_SET_ATTR_U8, 17, 17}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.op << " " << c.value);
    tpe_release_pending(ctx);
    parse("X");
    EXPECT_EQ(on("X", set(0, 0x95, c.value, 0, false, c.op)), 0);
    EXPECT_EQ(ctx->cw.acc, c.stored);
    EXPECT_EQ(attr_words(elem(0)), (Words{0x9502, s16(c.stored)}));
  }
}

TEST_F(CwAttr, AnEntryAcrossTheInlineAreaTakesABlockThatGoesBackWhenEmptied) {
  parse("X");
  phoneme_element *x = elem(0);
  Words fill;
  for (int i = 0; i < 10; ++i) fill = fill + set(1, 0x30, i, -1);  // 2 + 20 bytes
  EXPECT_EQ(on("X", fill), 0);
  EXPECT_EQ(x->attr_used, 22);
  const int32_t before = free_count();
  EXPECT_EQ(on("X", set(0, 0x95, 0x4242)), 0);
  EXPECT_EQ(x->attr_used, 24);
  ASSERT_EQ(block_count(x), 1);
  EXPECT_EQ(x->cont->block.used, 2);
  EXPECT_EQ(free_count(), before - 1);
  EXPECT_EQ(on("X", get(0x95)), 0);
  EXPECT_EQ(ctx->cw.r, 0x4242);
  phoneme_element *block = x->cont;
  EXPECT_EQ(on("X", set(-1, 0x95, 0)), 0);
  EXPECT_EQ(block_count(x), 0);
  EXPECT_EQ(x->attr_used, 24);
  EXPECT_EQ(free_count(), before);
  EXPECT_EQ(ctx->free_list.head.next, block);
}

TEST_F(CwAttr, AStreamGrowsIntoASecondAndThirdBlockAndShrinksBack) {
  parse("X");
  phoneme_element *x = elem(0);
  const int32_t before = free_count();
  Words expected{0x3000};
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(on("X", set(1, 0x30, i, -1, true)), 0);
    expected.push_back(static_cast<uint16_t>(i << 8));
    expected[0] = static_cast<uint16_t>(0x3000 | 2 * (i + 1));
    const int32_t bytes = 2 + 2 * (i + 1);
    const int32_t blocks = bytes <= 24 ? 0 : (bytes - 24 + 45) / 46;
    ASSERT_EQ(block_count(x), blocks) << i;
    ASSERT_EQ(free_count(), before - blocks);
  }
  EXPECT_EQ(block_count(x), 3);
  EXPECT_EQ(attr_words(x), expected);
  // Scalars after the vector land in the third block; inserting in front of
  // the vector moves everything across the block boundaries.
  EXPECT_EQ(on("X", set(0, 0x95, 0x1234) + set(1, 0x30, 0x55, 0)), 0);
  expected.insert(expected.begin() + 1, 0x0055);
  expected[0] = 0x3000 | 122;
  expected.push_back(0x9502);
  expected.push_back(0x1234);
  EXPECT_EQ(attr_words(x), expected);
  for (int k : {0, 11, 12, 34, 35, 57, 60}) {
    EXPECT_EQ(on("X", get(0x30, k, true)), 0);
    EXPECT_EQ(ctx->cw.r, k == 0 ? 0 : k - 1) << k;
  }
  EXPECT_EQ(on("X", get(0x95)), 0);
  EXPECT_EQ(ctx->cw.r, 0x1234);
  // Delete everything again: every block goes back, the free count returns.
  EXPECT_EQ(on("X", set(-1, 0x95, 0)), 0);
  for (int i = 0; i < 61; ++i) ASSERT_EQ(on("X", set(-1, 0x30, 0, 0)), 0) << i;
  EXPECT_EQ(attr_words(x), (Words{0x3000, 0x9500}));
  EXPECT_EQ(block_count(x), 0);
  EXPECT_EQ(free_count(), before);
}

TEST_F(CwAttr, ADefaultLongerThanOneBlockIsCopiedWhole) {
  // L's vector 0x20 holds 40 words: the copy needs 82 bytes, two blocks at once.
  parse("L");
  phoneme_element *l = elem(0);
  const int32_t before = free_count();
  EXPECT_EQ(on("L", set(0, 0x20, 0xEE, 39)), 0);
  Words expected{0x2050};
  for (uint16_t i = 0; i < 40; ++i) expected.push_back(static_cast<uint16_t>(0x0100 * i + (i == 39 ? 0xEE : i)));
  EXPECT_EQ(attr_words(l), expected);
  EXPECT_EQ(block_count(l), 2);
  EXPECT_EQ(free_count(), before - 2);
  tpe_release_pending(ctx);
  EXPECT_EQ(free_count(), ctx->pool_size);
}

TEST_F(CwAttr, AVectorHoldsAtMost127Words) {
  parse("MX");
  EXPECT_EQ(on("M", set(1, 0x22, 1, -1)), CW_ST_VECTOR_FULL);
  EXPECT_TRUE(attr_words(elem(0)).empty());
  EXPECT_EQ(on("M", set(0, 0x22, 0x40, 126)), 0);  // own copy of all 127 words
  EXPECT_EQ(attr_words(elem(0)).size(), 128u);
  EXPECT_EQ(on("M", set(1, 0x22, 1, 0)), CW_ST_VECTOR_FULL);
  EXPECT_EQ(on("M", get(0x22, -2)), 0);
  EXPECT_EQ(ctx->cw.r, 0x40);
  EXPECT_EQ(node_total(), ctx->pool_size);
}

TEST_F(CwAttr, DefaultsWithoutValue) {
  // N's record holds 0x94 and 0x21 without value.
  parse("N");
  EXPECT_EQ(on("N", get(0x94)), CW_ST_ATTR_NO_VALUE);
  EXPECT_EQ(on("N", get(0x21, 0)), CW_ST_ATTR_NO_VALUE);
  EXPECT_EQ(on("N", set(-1, 0x21, 0, 0)), CW_ST_VECTOR_EMPTY);
  EXPECT_TRUE(attr_words(elem(0)).empty());
  EXPECT_EQ(on("N", set(0, 0x94, 8) + set(1, 0x21, 9, -1)), 0);
  EXPECT_EQ(attr_words(elem(0)), (Words{0x2102, 0x0009, 0x9402, 8}));
}

TEST_F(CwAttr, AWriteOnAFocusOtherThanTheStartSetsTheGuard) {
  parse("AB");
  EXPECT_EQ(run(section({rule(Words{CW_FOCUS_CODE, code("A")} + set(0, 0x95, 1))})), 0);
  EXPECT_EQ(ctx->cw.guard, 0);
  EXPECT_EQ(run(section({rule(Words{CW_FOCUS_CODE, code("A"), CW_SKIP_CODE, code("B")} + set(0, 0x95, 1))})), 0);
  EXPECT_EQ(ctx->cw.guard, 1);
  EXPECT_EQ(ctx->cw.changed, 0);
}

TEST_F(CwAttr, AWriteThatFindsNoFreeNodeStopsWith0x40AndChangesNothing) {
  // A pool of 3 nodes: "XL" leaves one free.
  build(default_phonemes(), 3);
  parse("XL");
  phoneme_element *x = elem(0);
  phoneme_element *first_free = next_free();
  // Copying L's long default needs two blocks: the one taken goes back.
  EXPECT_EQ(on("L", set(0, 0x20, 1, 0)), CW_ST_POOL);
  EXPECT_TRUE(attr_words(elem(1)).empty());
  EXPECT_EQ(free_count(), 1);
  EXPECT_EQ(next_free(), first_free);
  // 22 inline bytes and a scalar take the last node as a block holding 2
  // bytes; 22 more words fill it, the next one finds no node.
  Words fill;
  for (int i = 0; i < 10; ++i) fill = fill + set(1, 0x30, i, -1);
  ASSERT_EQ(on("X", fill + set(0, 0x95, 7)), 0);
  EXPECT_EQ(free_count(), 0);
  for (int i = 0; i < 22; ++i) ASSERT_EQ(on("X", set(1, 0x30, 100 + i, 0)), 0) << i;
  EXPECT_EQ(cw_attr_stream_len(x), 24 + 46);
  const Words full = attr_words(x);
  EXPECT_EQ(on("X", set(1, 0x30, 1, 0)), CW_ST_POOL);
  EXPECT_EQ(on("X", set(1, 0x96, 1)), CW_ST_POOL);
  EXPECT_EQ(attr_words(x), full);
  EXPECT_EQ(node_total(), ctx->pool_size);
}

}  // namespace
}  // namespace cwt
