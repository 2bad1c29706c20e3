#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "op_test_util.h"
#include "opsmooth.h"
#include "opstart.h"

namespace {

constexpr int kParam = 10;  // a stepped parameter that jumps to each target: frame = value / 4

RuleImageBuilder start_image() {
  RuleImageBuilder b = op_image_builder();
  b.params[kParam].type = 72;
  b.phonemes = {
      {"a", 0, 0, {op_entry(0, 1), op_point(0, 4), op_entry(25, 1), op_point(0, 120)}},  // 4 frames, pitch
      {"b", 0, 0, {}},                                                                   // 10 frames
      {"c", 0, 0, {op_entry(0, 1), op_point(0, 3)}},                                     // 3 frames
      // A default entry that claims more words than its record holds, and a
      // record behind it whose words would read as the target 200.
      {"d", 0, 0, {op_entry(kParam, 100), op_point(0, 40)}},
      {"e", 0, 0, {op_entry(kParam, 4), op_point(0, 200), op_point(0, 200), op_point(0, 200), op_point(0, 200)}},
      // Its last entry's header is the record's last word.
      {"f", 0, 0, {op_entry(5, 1), op_point(0, 1), op_entry(kParam, 1)}},
  };
  return b;
}

TEST(OutputStart, DurationsComeFromOwnThenDefaultEntriesElse10) {
  struct Case {
    const char *what;
    size_t phoneme;
    std::vector<uint16_t> own;
    std::vector<int32_t> areas;
    int16_t duration;
  } cases[] = {
      {"phoneme default", 0, {}, {}, 4},
      {"no entry at all", 1, {}, {}, 10},
      {"own entry", 1, {op_entry(0, 1), op_point(0, 7)}, {}, 7},
      {"own entry wins over default", 0, {op_entry(0, 1), op_point(0, 9)}, {}, 9},
      {"after a larger key", 1, {op_entry(12, 1), op_point(0, 1), op_entry(0, 1), op_point(5, 12)}, {}, 12},
      {"data word in the next block", 1, {op_entry(0, 1), op_point(0, 6)}, {2, 2}, 6},
      {"past an empty block", 1, {op_entry(0, 1), op_point(0, 6)}, {2, 0, 2}, 6},
      {"header without its data word", 1, {op_entry(0, 1)}, {2}, 10},
      {"zero frames", 1, {op_entry(0, 1), op_point(0, 0)}, {}, 0},
      {"255 frames", 1, {op_entry(0, 1), op_point(0, 255)}, {}, 255},
  };
  OpContext t{start_image()};
  int32_t sum = 0;
  std::vector<phoneme_element *> elements;
  for (const Case &c : cases) {
    elements.push_back(t.add(c.phoneme, c.own, c.areas));
    sum += c.duration;
  }
  elements.push_back(t.add(0));  // the pitch target
  sum += 4;
  ASSERT_EQ(op_start(t.ctx), 0);
  for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(elements[k]->duration, cases[k].duration) << cases[k].what;
  EXPECT_EQ(t.ctx->frames_left, sum);
  EXPECT_EQ(op_pull_frames(t.ctx).size(), static_cast<size_t>(sum));
}

// The frame values of kParam over an utterance.
std::vector<int16_t> param_frames(tts_context *ctx) {
  std::vector<int16_t> v;
  for (const auto &f : op_pull_frames(ctx)) v.push_back(f[kParam - 4]);
  return v;
}

TEST(OutputStart, FirstTargetInTheThirdElementWaitsForTheFirstTwo) {
  OpContext t{start_image()};
  t.add(0);
  t.add(2);
  phoneme_element *third = t.add(1, {op_entry(kParam, 1), op_point(2, 48)});
  ASSERT_EQ(op_start(t.ctx), 0);
  EXPECT_EQ(t.ctx->op.track[kParam].element, third);
  EXPECT_EQ(t.ctx->op.track[kParam].next, 4 + 3 + 2 + 1);
  std::vector<int16_t> v = param_frames(t.ctx);
  ASSERT_EQ(v.size(), 17u);
  for (size_t k = 0; k < v.size(); ++k) EXPECT_EQ(v[k], k < 9 ? 0 : 12) << k;
}

// Reads of target entries stay inside the element's areas and the phoneme
// record whatever lengths the entries and areas claim. Free pool nodes are
// filled with entries that would read as the target 200 (frame value 50) or
// a duration of 99 frames; the real target is 40 (frame value 10).
TEST(OutputStart, MalformedEntryLengthsStayInsideTheirAreas) {
  struct Case {
    const char *what;
    size_t phoneme;
    std::vector<uint16_t> own;
    std::vector<int32_t> areas;
    int16_t value = 10;
  } cases[] = {
      {"entry claims 127 words", 1, {op_entry(kParam, 127), op_point(0, 40)}, {4}},
      {"inline length beyond the area",
       1,
       {op_entry(kParam, 1), op_point(0, 40), op_entry(9, 9), 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {100}},
      {"block length beyond the block",
       1,
       {op_entry(kParam, 1),
        op_point(0, 40),
        op_entry(9, 21),
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0},
       {2, 300}},
      {"negative block length", 1, {op_entry(kParam, 1), op_point(0, 40)}, {2, -4, 2}},
      {"odd lengths: a word split across areas", 1, {op_entry(kParam, 1), op_point(0, 40)}, {3, 1}},
      {"default entry claims 100 words", 3, {}, {}},
      {"default header is the record's last word", 5, {}, {}, 0},
  };
  for (const Case &c : cases) {
    OpContext t{start_image()};
    const uint16_t fake[4] = {op_entry(kParam, 1), op_point(0, 200), op_entry(0, 1), op_point(1, 99)};
    for (int32_t k = 0; k < t.ctx->pool_size; ++k) {
      auto *p = reinterpret_cast<uint8_t *>(&t.ctx->pool[k]) + offsetof(phoneme_element, cont);
      const size_t n = sizeof(phoneme_element) - offsetof(phoneme_element, cont);
      for (size_t at = 0; at + sizeof fake <= n; at += sizeof fake) std::memcpy(p + at, fake, sizeof fake);
    }
    t.add(c.phoneme, c.own, c.areas);
    t.add(0);
    ASSERT_EQ(op_start(t.ctx), 0) << c.what;
    const std::vector<int16_t> v = param_frames(t.ctx);
    EXPECT_EQ(v.size(), 14u) << c.what;
    EXPECT_EQ(std::set<int16_t>(v.begin(), v.end()), (std::set<int16_t>{c.value})) << c.what;
  }
}

// The link parameter names the parameter whose base value it sets; a name
// outside the 32-entry arrays is ignored.
TEST(OutputStart, LinkResetStaysInsideTheArrays) {
  for (int16_t link : {int16_t(2 * (32 - 9)), int16_t(66), int16_t(-4), int16_t(64)}) {
    RuleImageBuilder img = start_image();
    img.params[OP_PARAM_LINK].base = link;
    img.params[9].base = 77;
    OpContext t{img};
    t.add(0);
    op_load_params(t.ctx);
    t.ctx->op.base[9] = 5;
    const op_state before = t.ctx->op;
    ASSERT_EQ(op_start(t.ctx), 0);
    const op_state &after = t.ctx->op;
    EXPECT_EQ(std::memcmp(before.rate, after.rate, sizeof before.rate), 0) << link;
    for (int k = 0; k < 32; ++k)
      EXPECT_EQ(after.base[k], k == 9 && link == 46 ? 77 : before.base[k]) << link << " " << k;
    EXPECT_EQ(after.frame_counter, 0);
  }
}

}  // namespace
