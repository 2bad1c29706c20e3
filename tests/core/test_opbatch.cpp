/*
 * Checks the batch interface between two contexts: a text context collects elements, opb_save
 * moves them into a separately allocated batch, and opb_load hands that batch to an output context
 * whose frames are then pulled. The fixture makes the output context from the text context, so the
 * order is init, add, save, load, pull. Further tests cover starting and resetting output on the
 * text context itself, where hold, mode and running state decide whether an utterance starts. The
 * last part compares whole contexts byte by byte, to show which fields pass to an output context
 * and which stay untouched.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "core_alloc.h"
#include "op_test_util.h"
#include "opbatch.h"
#include "opsmooth.h"
#include "opstart.h"

namespace {

// Phoneme 0 lasts 4 frames and carries a pitch target; 1 has no defaults.
RuleImageBuilder batch_image() {
  RuleImageBuilder b = op_image_builder();
  b.phonemes = {{"a", 0, 0, {op_entry(0, 1), op_point(0, 4), op_entry(25, 1), op_point(0, 120)}}, {"b", 0, 0, {}}};
  return b;
}

// The user pointer must be the vector the test stored in the output context; each call appends one
// marker, so order and repeats both show.
void on_event(void *user, int32_t marker) { static_cast<std::vector<int32_t> *>(user)->push_back(marker); }

// Compares byte addresses against the half-open range of pool_size elements, so the address just
// past the last element counts as outside.
bool in_pool(const tts_context *ctx, const void *p) {
  auto *b = reinterpret_cast<const uint8_t *>(ctx->pool);
  auto *q = static_cast<const uint8_t *>(p);
  return q >= b && q < b + ctx->pool_size * sizeof(phoneme_element);
}

struct BatchTest : ::testing::Test {
  OpContext text{batch_image()};
  tts_context *out = nullptr;
  std::vector<opb_batch *> batches;
  void SetUp() override { ASSERT_EQ(opb_init(text.ctx, &out), 0); }
  // The output context exists only if opb_init succeeded, hence the test before the exit command;
  // every batch made through save() is freed here, so tests must not free those themselves.
  void TearDown() override {
    for (opb_batch *b : batches) opb_free(b);
    if (out) tts_ctrl(out, CMD_EXIT, 0);
  }
  opb_batch *save() {
    opb_batch *b = nullptr;
    EXPECT_EQ(opb_save(text.ctx, &b), 0);
    batches.push_back(b);
    return b;
  }
};

// The middle element has 1 + 39 = 40 words, or 80 bytes, split 24 + 46 + 10 over the element and
// two continuation blocks. With its two plain neighbours that makes five records: r[0] and r[4]
// are the neighbours, r[1] is the long element, and r[2] and r[3] are its blocks. List links skip
// the blocks, so r[1].next is r[4].
TEST_F(BatchTest, SavedBatchHoldsElementsAndTheirBlocksInListOrder) {
  std::vector<uint16_t> long_entry = {op_entry(20, 39)};
  for (uint16_t w = 1; w <= 39; ++w) long_entry.push_back(w);
  text.add(0);
  phoneme_element *second = text.add(1, long_entry, {24, 46, 10});
  text.add(0);
  const phoneme_element *b1 = second->cont, *b2 = second->cont->next;
  ASSERT_TRUE(b1 && b2 && !b2->next);
  // The block contents are copied before the save, because afterwards these nodes are back on the
  // free list and b1 and b2 no longer describe the element.
  std::vector<uint8_t> block1(b1->block.data, b1->block.data + 46), block2(b2->block.data, b2->block.data + 46);

  opb_batch *b = save();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(opb_size(b), static_cast<int32_t>(5 * sizeof(phoneme_element)));
  EXPECT_EQ(opb_size(nullptr), -1);

  phoneme_element *r = b->elements;
  EXPECT_EQ(b->list.head.next, &r[0]);
  EXPECT_EQ(r[0].prev, &b->list.head);
  EXPECT_EQ(r[0].next, &r[1]);
  EXPECT_EQ(r[1].prev, &r[0]);
  EXPECT_EQ(r[1].next, &r[4]);
  EXPECT_EQ(r[4].prev, &r[1]);
  EXPECT_EQ(r[4].next, &b->list.tail);
  EXPECT_EQ(b->list.tail.prev, &r[4]);
  EXPECT_EQ(r[0].cont, nullptr);
  EXPECT_EQ(r[4].cont, nullptr);
  EXPECT_EQ(r[1].cont, &r[2]);
  EXPECT_EQ(r[2].prev, &r[1]);
  EXPECT_EQ(r[2].next, &r[3]);
  EXPECT_EQ(r[3].prev, &r[2]);
  EXPECT_EQ(r[3].next, nullptr);
  EXPECT_EQ(r[1].attr_used, 24);
  EXPECT_EQ(r[2].block.used, 46);
  EXPECT_EQ(r[3].block.used, 10);
  EXPECT_EQ(std::vector<uint8_t>(r[2].block.data, r[2].block.data + 46), block1);
  EXPECT_EQ(std::vector<uint8_t>(r[3].block.data, r[3].block.data + 46), block2);
  EXPECT_EQ(r[1].code, text.builder.phoneme_code(1));
  // A link still pointing into the pool would lead to a node that has already been given back, so
  // both directions of all five records are checked.
  for (int k = 0; k < 5; ++k) {
    EXPECT_FALSE(in_pool(text.ctx, r[k].next)) << k;
    EXPECT_FALSE(in_pool(text.ctx, r[k].prev)) << k;
  }

  // The text context is left with every node free and nothing waiting.
  EXPECT_EQ(tps_free_count(text.ctx), text.ctx->pool_size);
  EXPECT_EQ(text.ctx->pending.head.next, &text.ctx->pending.tail);
  EXPECT_EQ(text.ctx->output.head.next, &text.ctx->output.tail);
  EXPECT_EQ(text.ctx->utterance_status, 0);
  EXPECT_EQ(text.ctx->output_running, 0);
}

TEST_F(BatchTest, EmptyBatchIsRefusedAndChangesNothing) {
  opb_batch *b = save();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(opb_size(b), 0);
  // A value other than zero lets the byte comparison notice a load that resets the frame count
  // before it refuses the batch.
  out->frames_left = 7;
  std::vector<uint8_t> before(reinterpret_cast<uint8_t *>(out), reinterpret_cast<uint8_t *>(out) + sizeof(tts_context));
  EXPECT_EQ(opb_load(out, b), -1);
  EXPECT_EQ(std::memcmp(before.data(), out, sizeof(tts_context)), 0);
}

// The loop lets no allocation and then one succeed, so the failure is met at the first and at the
// second request. Both rounds use the same two elements, which works only because a failed save
// leaves the list, the free count and the live block count as they were.
TEST_F(BatchTest, AllocationFailureInSaveChangesNothing) {
  text.add(0);
  phoneme_element *second = text.add(1, std::vector<uint16_t>(20, 0));
  const int32_t free_before = tps_free_count(text.ctx);
  const int32_t live_before = test_alloc::live_blocks();
  for (int32_t allowed : {0, 1}) {
    // The address of the loop variable serves as a recognisable non-null value; it is only
    // compared, never dereferenced, and does not go into the fixture's list of batches to free.
    opb_batch *b = reinterpret_cast<opb_batch *>(&allowed);
    test_alloc::fail_after(allowed);
    EXPECT_EQ(opb_save(text.ctx, &b), -1) << allowed;
    test_alloc::reset();
    EXPECT_EQ(b, reinterpret_cast<opb_batch *>(&allowed)) << "nothing stored";
    EXPECT_EQ(test_alloc::live_blocks(), live_before);
    EXPECT_EQ(tps_free_count(text.ctx), free_before);
    EXPECT_EQ(text.ctx->pending.head.next->next, second);
    EXPECT_NE(second->cont, nullptr);
  }
}

// The first batch carries 5, 5, 0, 7 and reports 5 and 7: a repeat of the previous marker and a
// zero are both silent. The second batch begins with 7 again and does report it. Both are saved up
// front, but the first is pulled to its end before the second is loaded.
TEST_F(BatchTest, MarkersAreReportedOnceWhenTheirElementBegins) {
  std::vector<int32_t> events;
  out->event_cb = on_event;
  out->user = &events;
  out->mark_char = 1;
  for (uint16_t m : {5, 5, 0, 7}) text.add(0)->mark_lo = m;
  opb_batch *first = save();
  // The marker memory starts afresh with every batch: 7 again, then a marker
  // whose bit 15 is set, which stays positive.
  for (uint16_t m : {7, 0x8000}) text.add(0)->mark_lo = m;
  // The high half alone is enough for a report: 0x12 above a low half of 0 gives 0x120000.
  text.add(0)->mark_hi = 0x12;
  opb_batch *second = save();

  ASSERT_EQ(opb_load(out, first), 0);
  op_pull_frames(out);
  EXPECT_EQ(events, (std::vector<int32_t>{5, 7}));
  ASSERT_EQ(opb_load(out, second), 0);
  op_pull_frames(out);
  EXPECT_EQ(events, (std::vector<int32_t>{5, 7, 7, 32768, 0x120000}));
}

// Neither element has an entry for parameter 25: phoneme 1 has no defaults, and the second
// element's own entry is for parameter 10. The load answers 0x20 and leaves the output list empty,
// so no frame follows.
TEST_F(BatchTest, UtteranceWithoutPitchTargetIsNotSpoken) {
  text.add(1);
  text.add(1, {op_entry(10, 1), op_point(0, 9)});
  opb_batch *b = save();
  EXPECT_EQ(opb_load(out, b), 0x20);
  EXPECT_EQ(out->frames_left, 0);
  EXPECT_EQ(out->output.head.next, &out->output.tail);
  EXPECT_EQ(ops_next_frame(out), nullptr);
}

// The ten frames are phoneme 0's default duration of 4 plus the second element's own 6. The output
// list points straight at the batch's records, so the batch has to stay allocated while its frames
// are pulled.
TEST_F(BatchTest, LoadedBatchIsSpokenInPlace) {
  text.add(0);
  text.add(1, {op_entry(0, 1), op_point(0, 6)});
  opb_batch *b = save();
  ASSERT_EQ(opb_load(out, b), 0);
  EXPECT_EQ(out->frames_left, 10);
  EXPECT_EQ(out->output.head.next, &b->elements[0]);
  EXPECT_EQ(op_pull_frames(out).size(), 10u);
}

// Output-side reset and start under hold, on the text context.
TEST(OutputStart, HoldMarksUtterancesInsteadOfStartingThem) {
  struct Case {
    int16_t hold;
    uint16_t mode;
    uint8_t word_state;
    uint8_t running;
    uint8_t status;      // after
    uint8_t running_to;  // after
  } cases[] = {
      {1, 8, 0, 0, 1, 1},     // first completed utterance: ready
      {1, 8, 0, 1, 0xFF, 1},  // a further one while one waits
      {1, 1, 0, 0, 0xFF, 0},  // spell mode
      {1, 4, 0, 0, 0xFF, 0},  // word by word
      {1, 8, 2, 0, 0xFF, 0},  // word-by-word re-scan
      {0, 8, 0, 1, 0xFF, 1},  // without hold while output runs
  };
  // Each row gets a fresh context, since status and running flag are themselves among the results.
  // op_start returns 0 in all six rows even though the element stays pending; only the two state
  // fields tell the cases apart.
  for (const Case &c : cases) {
    OpContext text{batch_image()};
    text.add(0);
    text.ctx->hold = c.hold;
    text.ctx->mode = c.mode;
    text.ctx->word_state = c.word_state;
    text.ctx->output_running = c.running;
    EXPECT_EQ(op_start(text.ctx), 0);
    EXPECT_EQ(text.ctx->utterance_status, c.status) << c.hold << " " << c.mode;
    EXPECT_EQ(text.ctx->output_running, c.running_to);
    EXPECT_NE(text.ctx->pending.head.next, &text.ctx->pending.tail) << "stays pending";
    EXPECT_EQ(text.ctx->output.head.next, &text.ctx->output.tail);
  }
  OpContext text{batch_image()};
  EXPECT_EQ(op_start(text.ctx), 0x20) << "nothing pending";
  // Under hold the element stays pending, so the save still finds it, and it must also leave the
  // status and the running flag at 0.
  text.ctx->hold = 1;
  text.add(0);
  op_start(text.ctx);
  opb_batch *b = nullptr;
  ASSERT_EQ(opb_save(text.ctx, &b), 0);
  EXPECT_EQ(text.ctx->utterance_status, 0);
  EXPECT_EQ(text.ctx->output_running, 0);
  opb_free(b);
}

// The 30 words need continuation blocks, so the free count reaches the pool size only if those are
// returned along with the elements. Parameters 10 and 11 share the image rate 3 but differ in type
// code: 16 gives 3 * 16 = 48, while 72 keeps 3.
TEST(OutputStart, ResetReturnsTheOutputListAndReloadsTheParameters) {
  RuleImageBuilder img = batch_image();
  img.params[10].type = 16;
  img.params[10].rate = 3;
  img.params[11].type = 72;
  img.params[11].rate = 3;
  img.params[12].base = -9;
  OpContext text{img};
  text.add(0);
  text.add(1, std::vector<uint16_t>(30, 0));
  ASSERT_EQ(op_start(text.ctx), 0);
  // Both fields are changed after the start, so their final values can come only from the reset.
  text.ctx->op.rate[10] = 99;
  text.ctx->out_marker_lo = 3;
  EXPECT_EQ(op_reset(text.ctx), 0);
  EXPECT_EQ(tps_free_count(text.ctx), text.ctx->pool_size);
  EXPECT_EQ(text.ctx->frames_left, 0);
  EXPECT_EQ(text.ctx->utterance_status, 0);
  EXPECT_EQ(text.ctx->output_running, 0);
  EXPECT_EQ(text.ctx->out_marker_lo, 0);
  EXPECT_EQ(text.ctx->op.rate[10], 48) << "times 16 below code 72";
  EXPECT_EQ(text.ctx->op.rate[11], 3);
  EXPECT_EQ(text.ctx->op.base[12], -9);
}

// --- The output context takes over exactly the output-side settings ----------------

struct Span {
  size_t offset, size;
};
#define FIELD(f) \
  Span { offsetof(tts_context, f), sizeof(tts_context::f) }

// These are the fields opb_init and opb_copy take over. The byte loops below use the list in both
// directions: a listed field that is not copied fails, and so does a copied field that is not
// listed.
const Span kCopied[] = {
    FIELD(mark_char),      FIELD(user),           FIELD(index_cb),         FIELD(word_cb),
    FIELD(event_cb),       FIELD(phoneme_table),  FIELD(param_type),       FIELD(param_rate),
    FIELD(param_names),    FIELD(param_base),     FIELD(name_list),        FIELD(name_count),
    FIELD(param_count),    FIELD(frames_left),    FIELD(frame_prefix),     FIELD(op),
    FIELD(voice_values),   FIELD(levels_changed), FIELD(aspiration_level), FIELD(dynamic_level),
    FIELD(pitch_level),    FIELD(out_marker_hi),  FIELD(out_marker_lo),    FIELD(utterance_status),
    FIELD(output_running),
};
// A new output context's element lists are made empty.
const Span kLists[] = {
    {offsetof(tts_context, free_list), offsetof(tts_context, image) - offsetof(tts_context, free_list)},
};

bool inside(const Span *spans, size_t n, size_t at) {
  for (size_t k = 0; k < n; ++k)
    if (at >= spans[k].offset && at < spans[k].offset + spans[k].size) return true;
  return false;
}

// The source is a block filled with 0x5A rather than a working context, so a copied byte is
// recognisable and its pointers must not be followed. In the new context every other byte has to
// be zero, apart from the lists.
TEST(OutputContext, InitAndCopyTakeExactlyTheOutputSideFields) {
  auto *src = static_cast<tts_context *>(core_calloc(1, sizeof(tts_context)));
  std::memset(src, 0x5A, sizeof(tts_context));
  tts_context *made = nullptr;
  ASSERT_EQ(opb_init(src, &made), 0);
  const auto *bytes = reinterpret_cast<const uint8_t *>(made);
  for (size_t at = 0; at < sizeof(tts_context); ++at) {
    // The list heads hold addresses that differ from run to run; they are skipped here and their
    // links checked after the loop.
    if (inside(kLists, std::size(kLists), at)) continue;
    const uint8_t want = inside(kCopied, std::size(kCopied), at) ? 0x5A : 0;
    ASSERT_EQ(bytes[at], want) << "byte " << at;
  }
  EXPECT_EQ(made->pending.head.next, &made->pending.tail);
  EXPECT_EQ(made->free_list.head.next, &made->free_list.tail);
  EXPECT_EQ(made->output.tail.prev, &made->output.head);

  auto *target = static_cast<tts_context *>(core_calloc(1, sizeof(tts_context)));
  // A second fill value separates copied bytes from kept ones: opb_copy must leave 0xA5 wherever a
  // field is not listed, where opb_init gives 0.
  std::memset(target, 0xA5, sizeof(tts_context));
  ASSERT_EQ(opb_copy(src, target), 0);
  bytes = reinterpret_cast<const uint8_t *>(target);
  for (size_t at = 0; at < sizeof(tts_context); ++at)
    ASSERT_EQ(bytes[at], inside(kCopied, std::size(kCopied), at) ? 0x5A : 0xA5) << "byte " << at;
  EXPECT_EQ(opb_copy(src, nullptr), -1);

  tts_context *none = reinterpret_cast<tts_context *>(src);
  test_alloc::fail_after(0);
  EXPECT_EQ(opb_init(src, &none), -1);
  test_alloc::reset();
  EXPECT_EQ(none, src) << "nothing stored";
  core_free(target);
  core_free(made);
  core_free(src);
}

}  // namespace
