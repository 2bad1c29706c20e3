#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "op_test_util.h"
#include "opsmooth.h"
#include "opstart.h"

namespace {

// A bare context whose tracks the tests set up directly.
struct Tracks {
  std::unique_ptr<tts_context> holder = std::make_unique<tts_context>();
  tts_context *ctx = holder.get();
  op_state &op = ctx->op;
  Tracks() { ctx->param_count = 32; }
  // Parameter i, of type code `code`, heading from `from` to the target `to`.
  op_track &head(int i, int code, int rate, int from, int to, int v = 0, int base = 0) {
    op.type[i] = static_cast<int16_t>(code);
    op.rate[i] = static_cast<int16_t>(rate);
    op.base[i] = static_cast<int16_t>(base);
    op.applied[i] = static_cast<int16_t>(v);
    op_track &t = op.track[i];
    t.target = static_cast<int16_t>(to);
    t.remain = static_cast<int16_t>(to - from);
    t.segment = t.remain;
    return t;
  }
  int current(int i) const { return op.track[i].target - op.track[i].remain; }
};

TEST(Smoothing, GlideSteppedAndGeometricSequences) {
  struct Case {
    const char *what;
    int code, rate, from, to;
    std::vector<int> values;  // current value after each frame
  } cases[] = {
      {"glide rate 16", 16, 16, 0, 100, {1, 3, 5, 8, 11, 14, 17, 19, 21, 23, 25, 27}},
      {"glide rate 160", 16, 160, 0, 100, {8, 66, 88, 96, 99, 100, 100, 100}},
      {"stepped rate 4", 72, 4, 0, 20, {5, 10, 15, 20, 20}},
      {"stepped rate 4 down", 72, 4, 20, 0, {15, 10, 5, 0, 0}},
      {"stepped rate 0 doubles the step", 72, 0, 0, 20, {20, 20}},
      {"stepped small segment steps by 1", 72, 4, 0, 3, {1, 2, 3, 3}},
      {"stepped rate above the table: its last entry", 72, 100, 0, 3, {1, 2, 3, 3}},
      {"stepped negative rate: its first entry", 72, -7, 0, 20, {20}},
      {"geometric rate 64 stays short", 36, 64, 0, 20, {10, 15, 17, 18, 19, 19, 19}},
      {"geometric rate 32 arrives", 36, 32, 0, 20, {15, 19, 20, 20}},
      {"geometric down", 36, 64, 20, 0, {9, 4, 1, 0, 0}},
  };
  for (const Case &c : cases) {
    Tracks t;
    t.head(10, c.code, c.rate, c.from, c.to);
    std::vector<int> got;
    for (size_t k = 0; k < c.values.size(); ++k) {
      ops_smooth(t.ctx);
      got.push_back(t.current(10));
    }
    EXPECT_EQ(got, c.values) << c.what;
  }
  Tracks t;
  t.head(10, 16, 160, 0, 100);
  for (int k = 0; k < 6; ++k) ops_smooth(t.ctx);
  EXPECT_EQ(t.op.track[10].remain, 0) << "the glide rests";
  EXPECT_EQ(t.op.track[10].vel, 0);
}

// A glide whose target turns back keeps only 1/256 of its velocity, so it
// sets off again from the slowest speed.
TEST(Smoothing, GlideTurningBackDropsItsVelocity) {
  Tracks t;
  op_track &k = t.head(10, 16, 160, 0, 100);
  ops_smooth(t.ctx);
  ASSERT_EQ(t.current(10), 8);
  ASSERT_EQ(k.vel, 141);
  k.target = 0;  // the next target point lies back at 0
  k.remain = -8;
  std::vector<int> got;
  for (int n = 0; n < 9; ++n) {
    ops_smooth(t.ctx);
    got.push_back(t.current(10));
  }
  EXPECT_EQ(got, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0, 0}));
  EXPECT_EQ(k.vel, 0) << "at rest";
}

TEST(Smoothing, FrameCodeMarksAFrameCodeParameterStartingFromZero) {
  struct Case {
    int code, from;
    int16_t frame_code;
  } cases[] = {{32, 0, 3}, {36, 0, 2}, {32, 5, 2}, {88, 0, 3}, {92, 0, 2}};
  for (const Case &c : cases) {
    Tracks t;
    t.head(12, c.code, 64, c.from, 20);
    ops_smooth(t.ctx);
    EXPECT_EQ(t.op.frame.word[0], c.frame_code) << c.code << " from " << c.from;
  }
}

TEST(Smoothing, StoresScaleAndClampTheValue) {
  struct Case {
    const char *what;
    int code, rate, from, to, v, base;
    int16_t frame;
  } cases[] = {
      {"1: above 127", 72, 0, 0, 200, 0, 100, 127},
      {"1: below 0", 72, 0, 0, 40, -20, 0, 0},
      {"1: value / 4 + voice + base", 72, 0, 0, 40, 3, 4, 17},
      {"2: (voice + value) / 16", 24, 160, 0, 100, 200, 0, 13},
      {"2: below 0", 24, 160, 0, 100, -100, 0, 0},
      {"3: above 31", 80, 0, 0, 200, 10, 0, 31},
      {"3: below 0", 80, 0, 0, 16, -3, 0, 0},
      {"3: value / 8 + voice", 80, 0, 0, 16, 3, 0, 5},
      {"5: (value + voice) / 8", 112, 0, 0, 200, 0, 0, 25},
      {"5: at most 31", 112, 0, 0, 255, 10, 0, 31},
      {"5: below 0", 112, 0, 0, 8, -20, 0, 0},
      {"6: value + voice", 36, 0, 0, 20, 5, 0, 25},
      {"6: at most 31", 36, 0, 0, 20, 20, 0, 31},
      {"6: below 0", 36, 0, 0, 20, -25, 0, 0},
      {"6: a value of 0 stays 0", 36, 0, 10, 0, 5, 0, 0},
      {"7: value + voice", 92, 0, 0, 20, 5, 0, 25},
      {"7: at most 31", 92, 0, 0, 20, 20, 0, 31},
      {"7: below 0", 92, 0, 0, 10, -20, 0, 0},
      {"7: a value of 0 stays 0", 92, 0, 10, 0, 5, 0, 0},
      {"pitch: hertz / 2 at voice 64", 48, 0, 0, 100, 64, 0, 50},
      {"pitch: at least 15", 48, 0, 0, 10, 64, 0, 15},
      {"pitch: at most 255", 48, 0, 0, 200, 64, 400, 255},
      {"pitch: voice scales around 100", 48, 0, 0, 200, 32, 20, 85},
  };
  for (const Case &c : cases) {
    Tracks t;
    t.head(10, c.code, c.rate, c.from, c.to, c.v, c.base);
    ops_smooth(t.ctx);
    EXPECT_EQ(t.op.frame.word[10], c.frame) << c.what;
  }
}

// Runs one transition of parameter i and checks that only the listed rates
// changed (and, for `segments`, that those tracks' S took their R).
void expect_set(Tracks &t, int i, const std::map<int, int> &rates, bool segments, const std::string &what) {
  const op_state before = t.op;
  ops_smooth(t.ctx);
  EXPECT_EQ(t.op.track[i].remain, 0) << what;
  for (int k = 0; k < 32; ++k) {
    auto r = rates.find(k);
    EXPECT_EQ(t.op.rate[k], r == rates.end() ? before.rate[k] : r->second) << what << " rate " << k;
    if (k == i) continue;
    op_track want = before.track[k];
    if (segments && r != rates.end()) want.segment = want.remain;
    EXPECT_EQ(std::memcmp(&want, &t.op.track[k], sizeof want), 0) << what << " track " << k;
  }
  EXPECT_EQ(std::memcmp(before.base, t.op.base, sizeof before.base), 0) << what;
  EXPECT_EQ(std::memcmp(before.applied, t.op.applied, sizeof before.applied), 0) << what;
  EXPECT_EQ(t.op.frame_counter, before.frame_counter) << what;
}

TEST(Smoothing, SetTypesWriteRates) {
  struct Case {
    const char *what;
    int code, v, to, base;
    std::map<int, int> rates;
    bool segments;
  } cases[] = {
      {"1", 4, 3, 10, 0, {{21, 13}, {22, 13}, {23, 13}, {24, 13}}, false},
      {"2", 8, 3, 10, 0, {{7, 13}, {9, 13}, {11, 13}, {13, 13}}, false},
      {"3", 12, 3, 10, 0, {{5, 13}}, false},
      {"13: at most 240", 52, 64, 250, 0, {{21, 240}, {22, 240}, {23, 240}, {24, 240}}, false},
      {"13: 0 or less gives 0", 52, -1, 10, 0, {{21, 0}, {22, 0}, {23, 0}, {24, 0}}, false},
      {"14: at most 255", 56, 64, 300, 0, {{7, 255}, {9, 255}, {11, 255}, {13, 255}}, false},
      {"14: 0 or less gives 4", 56, 0, 10, 0, {{7, 4}, {9, 4}, {11, 4}, {13, 4}}, false},
      {"15", 60, 32, 100, 0, {{5, 50}}, false},
      {"24", 96, 0, 33, 2 * (32 - 10), {{10, 33}, {9, 33}, {8, 33}, {7, 33}}, false},
      {"25", 100, 0, 33, 2 * (32 - 10), {{10, 33}}, true},
      {"26", 104, 0, 33, 2 * (32 - 10), {{10, 33}, {8, 33}, {6, 33}, {4, 33}}, true},
      {"24 near the bottom", 96, 0, 33, 2 * (32 - 1), {{1, 33}, {0, 33}}, false},
      {"26 near the bottom", 104, 0, 33, 2 * (32 - 3), {{3, 33}, {1, 33}}, true},
      {"24 beyond the top", 96, 0, 33, -2, {}, false},
      {"25 beyond the top", 100, 0, 33, -40, {}, false},
      {"26 below the bottom", 104, 0, 33, 66, {}, false},
  };
  for (const Case &c : cases) {
    Tracks t;
    for (int k = 0; k < 32; ++k) {
      t.op.rate[k] = static_cast<int16_t>(100 + k);
      t.op.track[k].remain = static_cast<int16_t>(50 + k);  // an R to copy; type code 0 leaves it
      t.op.track[k].segment = static_cast<int16_t>(-k);
    }
    t.head(20, c.code, 0, 0, c.to, c.v, c.base);
    expect_set(t, 20, c.rates, c.segments, c.what);
  }
}

TEST(Smoothing, LinkStoreSetsTheLinkedBaseInsideTheArrays) {
  for (int code : {84, 64}) {
    for (int base : {2 * (32 - 9), 66, -2}) {
      Tracks t;
      t.head(20, code, 0, 0, 150, 10, base);
      t.op.frame.word[20] = 77;
      const op_state before = t.op;
      ops_smooth(t.ctx);
      EXPECT_EQ(t.op.frame.word[20], 77) << "the frame entry is not written";
      for (int k = 0; k < 32; ++k) {
        const int16_t want = k == 9 && base == 46 ? static_cast<int16_t>(10 + t.current(20) - 100) : before.base[k];
        EXPECT_EQ(t.op.base[k], want) << code << " " << base << " " << k;
      }
      EXPECT_EQ(std::memcmp(before.rate, t.op.rate, sizeof before.rate), 0);
      EXPECT_EQ(t.op.frame_counter, 0);
      if (code == 84 && base == 46) {
        EXPECT_EQ(t.op.base[9], 60);
      }
    }
  }
}

// A cosine or linear track heading for one further target point.
struct Contour : Tracks {
  uint16_t point[1];
  op_track &segment(int code, int from, int to, int frames, int v = 64) {
    op_track &t = head(25, code, 0, 0, from, v);
    t.remain = 1;
    point[0] = op_point(0, to);
    t.def = reinterpret_cast<const uint8_t *>(point);
    t.def_end = t.def + sizeof point;
    t.words = 1;
    t.next = static_cast<int16_t>(frames);
    t.trans = 0;
    return t;
  }
  std::vector<int> frames(int n) {
    std::vector<int> v;
    for (int k = 0; k < n; ++k) {
      ops_smooth(ctx);
      v.push_back(op.frame.word[25]);
    }
    return v;
  }
};

TEST(Smoothing, CosinePitchSegmentThroughThePitchTable) {
  Contour c;
  op_track &t = c.segment(128, 0, 120, 10);
  std::vector<int> v = c.frames(10);
  EXPECT_EQ(v[0], 27) << "55 Hz at contour 0";
  for (size_t k = 1; k < v.size(); ++k) EXPECT_GE(v[k], v[k - 1]);
  EXPECT_LT(v.back(), 55);
  // The next segment starts from contour 120: 110 Hz.
  t.target = 120;
  t.next = 10;
  c.point[0] = op_point(0, 120);
  EXPECT_EQ(c.frames(1)[0], 55);
  EXPECT_EQ(t.remain, 256) << "stays active";
}

TEST(Smoothing, CosineWithoutThePitchTableAndLinear) {
  Contour c;
  c.segment(44, 100, 140, 4);
  EXPECT_EQ(c.frames(4), (std::vector<int>{50, 52, 60, 67}));
  Contour l;
  l.segment(48, 100, 120, 10);
  EXPECT_EQ(l.frames(10), (std::vector<int>{50, 51, 52, 53, 54, 55, 56, 57, 58, 59}));
  Contour last;
  op_track &t = last.segment(44, 100, 140, 4);
  t.words = 0;
  EXPECT_EQ(last.frames(2), (std::vector<int>{50, 50})) << "no further point: the target holds";
}

// Falling from 255 to 0 overshoots to contour -1 in the segment's last
// frames: the pitch table's first entry serves it.
TEST(Smoothing, CosineOvershootStaysInThePitchTable) {
  Contour c;
  c.segment(128, 255, 0, 128);
  std::vector<int> v = c.frames(128);
  EXPECT_EQ(v.front(), 119) << "239 Hz at contour 255";
  EXPECT_EQ(v.back(), 27);
  for (int x : v) EXPECT_GE(x, 27);
}

TEST(Smoothing, TablesFollowTheirDefinitions) {
  // Rate table: 256, then 128 / k truncated, except entry 32 = 3, and 0 last.
  for (int k = 0; k < 66; ++k) {
    const int want = k == 0 ? 256 : k == 65 ? 0 : k == 32 ? 3 : 128 / k;
    EXPECT_EQ(ops_rate_table[k], want) << k;
  }
  // Pitch table: 55 Hz doubling every 120 contour steps, rounded down,
  // except entries 7 and 100.
  for (int v = 0; v < 260; ++v) {
    const int want = v == 7 ? 56 : v == 100 ? 91 : static_cast<int>(std::floor(55.0 * std::pow(2.0, v / 120.0)));
    EXPECT_EQ(ops_pitch_table[v], want) << v;
  }
  // Cosine table: a raised cosine from 0 to 32767, every entry within one
  // unit of 16383.5 (1 - cos(pi k / 128)); the sums of its listed values
  // (plain and weighted by index) pin each entry down exactly.
  int64_t sum = 0, weighted = 0;
  for (int k = 0; k <= 128; ++k) {
    EXPECT_NEAR(ops_cosine_table[k], 16383.5 * (1 - std::cos(3.14159265358979323846 * k / 128)), 1.0) << k;
    sum += ops_cosine_table[k];
    weighted += int64_t{k} * ops_cosine_table[k];
  }
  EXPECT_EQ(sum, 2113476);
  EXPECT_EQ(weighted, 190707830);
  EXPECT_EQ(ops_cosine_table[0], 0);
  EXPECT_EQ(ops_cosine_table[64], 16384);
  EXPECT_EQ(ops_cosine_table[128], 32767);
}

// --- The frame producer ------------------------------------------------------------

// An output context running `frames` frames with no element.
struct Running : Tracks {
  explicit Running(int frames) {
    ctx->output_running = 1;
    ctx->frames_left = static_cast<int16_t>(frames);
  }
};

TEST(FrameProducer, AspirationMixLowersVoicingAndRaisesAspiration) {
  struct Case {
    int a, a0, an, ah;
    int16_t f24, f23, f22;
  } cases[] = {
      {5, 20, 0, 3, 15, 0, 13}, {5, 0, 20, 3, 0, 15, 13}, {30, 20, 0, 3, 0, 0, 31},
      {5, 0, 0, 3, 0, 0, 3},    {0, 20, 10, 3, 7, 7, 7},  // no aspiration value: the frame entries are left alone
  };
  for (const Case &c : cases) {
    Running r(1);
    r.op.applied[0] = static_cast<int16_t>(c.a);
    r.op.track[24].target = static_cast<int16_t>(c.a0);
    r.op.track[23].target = static_cast<int16_t>(c.an);
    r.op.track[22].target = static_cast<int16_t>(c.ah);
    for (int k : {22, 23, 24}) r.op.frame.word[k] = 7;
    const synt_frame *f = ops_next_frame(r.ctx);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->word[24 - 4], c.f24) << c.a << " " << c.a0 << " " << c.an;
    EXPECT_EQ(f->word[23 - 4], c.f23);
    EXPECT_EQ(f->word[22 - 4], c.f22);
  }
}

TEST(FrameProducer, NormalAndPrefixRecords) {
  Running n(2);
  n.op.frame.word[4] = 44;
  n.op.frame.word[5] = 55;
  n.op.saved[0] = 44;
  for (int k = 0; k < 2; ++k) {
    const synt_frame *f = ops_next_frame(n.ctx);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->word[0], 2) << "frame code";
    EXPECT_EQ(f->word[1], 55) << "parameter 5";
    EXPECT_EQ(n.op.saved[0], 44) << "parameter 4's entry is given back";
  }
  EXPECT_EQ(ops_next_frame(n.ctx), nullptr);
  EXPECT_EQ(n.ctx->output_running, 0);

  Running p(300);
  p.ctx->frame_prefix = 1;
  p.op.frame.word[5] = 55;
  std::vector<uint16_t> counter, code;
  for (int k = 0; k < 300; ++k) {
    const synt_frame *f = ops_next_frame(p.ctx);
    ASSERT_NE(f, nullptr);
    counter.push_back(static_cast<uint16_t>(f->word[0]));
    code.push_back(static_cast<uint16_t>(f->word[1]));
    EXPECT_EQ(f->word[2], 55) << "parameter 5";
  }
  EXPECT_EQ(counter[0], 0x0100);
  EXPECT_EQ(counter[255], 0x0001);
  EXPECT_EQ(counter[299], 0x2C01);
  EXPECT_EQ(code[0], 0x2020);
}

TEST(FrameProducer, VoiceChangeReactivatesEveryParameter) {
  Running r(2);
  for (int k = 0; k < 32; ++k) {
    r.op.track[k].target = 10;
    r.ctx->voice_values[k] = static_cast<int16_t>(k + 1);
  }
  r.ctx->levels_changed = 1;
  ASSERT_NE(ops_next_frame(r.ctx), nullptr);
  EXPECT_EQ(r.ctx->levels_changed, 0);
  for (int k = 0; k < 32; ++k) {
    EXPECT_EQ(r.op.applied[k], k + 1);
    EXPECT_EQ(r.op.track[k].target, 9) << k;
    EXPECT_EQ(r.op.track[k].remain, -1) << k;
  }
  for (int k = 6; k <= 16; k += 2) EXPECT_EQ(r.op.frame.word[k], k + 1);
}

void on_symbol(void *user, const char *text) { *static_cast<std::string *>(user) += text; }

RuleImageBuilder utterance_image() {
  RuleImageBuilder b = op_image_builder();
  b.params[10].type = 76;  // stepped over two frames: frame = value / 4
  b.params[10].rate = 2;
  b.params[25].type = 44;
  b.phonemes = {{"a", 0, 0, {op_entry(0, 1), op_point(0, 4), op_entry(25, 1), op_point(0, 120)}},
                {"b", 0, 0, {}},
                {"c", 0, 0, {op_entry(0, 1), op_point(0, 3)}}};
  return b;
}

TEST(FrameProducer, SmallUtteranceMovesTowardItsTargets) {
  OpContext t{utterance_image()};
  t.add(0, {op_entry(10, 2), op_point(0, 40), op_point(3, 80)});
  t.add(2, {op_entry(10, 1), op_point(1, 20)});
  t.add(1, {op_entry(10, 1), op_point(2, 60), op_entry(0, 1), op_point(0, 5)});
  std::string symbols;
  t.ctx->phoneme_cb = on_symbol;
  t.ctx->user = &symbols;
  t.ctx->output_flags = 2;
  ASSERT_EQ(op_start(t.ctx), 0);
  EXPECT_EQ(t.ctx->frames_left, 4 + 3 + 5);
  std::vector<int> p10, f0;
  for (const auto &f : op_pull_frames(t.ctx)) {
    p10.push_back(f[10 - 4]);
    f0.push_back(f[25 - 4]);
  }
  EXPECT_EQ(p10, (std::vector<int>{5, 10, 10, 15, 20, 12, 5, 5, 5, 10, 15, 15}));
  EXPECT_EQ(f0, std::vector<int>(12, 60)) << "one pitch target: it holds";
  EXPECT_EQ(symbols, "acb");
  EXPECT_EQ(t.ctx->frames_left, 0);
  EXPECT_EQ(t.ctx->output_running, 0);
  EXPECT_EQ(ops_next_frame(t.ctx), nullptr);
}

// Parameter 10 jumps to each target (stepped at rate 0): frame = value / 4.
RuleImageBuilder jump_image() {
  RuleImageBuilder b = op_image_builder();
  b.params[10].type = 72;
  b.params[25].type = 44;
  b.phonemes = {{"a", 0, 0, {op_entry(0, 1), op_point(0, 8), op_entry(25, 1), op_point(0, 120)}}};
  return b;
}

std::vector<int> frames_of(tts_context *ctx, int param, int n) {
  std::vector<int> v;
  for (int k = 0; k < n; ++k) {
    const synt_frame *f = ops_next_frame(ctx);
    if (!f) break;
    v.push_back(f->word[param - 4]);
  }
  return v;
}

// A point whose time does not exceed the one before it is reached in the
// same frame; the last point reached is the target.
TEST(FrameProducer, PointsWithoutLaterTimesAreReachedTogether) {
  OpContext t{jump_image()};
  t.add(0, {op_entry(10, 4), op_point(0, 40), op_point(0, 80), op_point(4, 20), op_point(3, 60)});
  ASSERT_EQ(op_start(t.ctx), 0);
  EXPECT_EQ(frames_of(t.ctx, 10, 20), (std::vector<int>{20, 20, 20, 20, 15, 15, 15, 15}));
}

// A voice change lowers target and remaining difference by one, so the
// resting parameter runs its transition again with the new voice value.
TEST(FrameProducer, VoiceChangeRecomputesRestingParameters) {
  OpContext t{jump_image()};
  t.add(0, {op_entry(10, 1), op_point(0, 40)});
  ASSERT_EQ(op_start(t.ctx), 0);
  EXPECT_EQ(frames_of(t.ctx, 10, 3), (std::vector<int>{10, 10, 10}));
  t.ctx->voice_values[10] = 8;
  t.ctx->voice_values[12] = 5;
  t.ctx->levels_changed = 1;
  // 39 / 4 + 8: the step to the lowered target leaves the value at 39.
  EXPECT_EQ(frames_of(t.ctx, 10, 2), (std::vector<int>{17, 17}));
  EXPECT_EQ(t.ctx->op.frame.word[12], 5) << "an even entry from 6 to 16 takes its voice value";
}

TEST(FrameProducer, ZeroDurationElementDelaysItsSuccessor) {
  OpContext t{utterance_image()};
  t.add(0, {op_entry(0, 1), op_point(0, 2)});
  t.add(1, {op_entry(0, 1), op_point(0, 0)});
  t.add(2);
  t.ctx->frame_prefix = 1;
  ASSERT_EQ(op_start(t.ctx), 0);
  std::vector<uint16_t> code;
  for (const auto &f : op_pull_frames(t.ctx)) code.push_back(static_cast<uint16_t>(f[1]));
  EXPECT_EQ(code, (std::vector<uint16_t>{0x6100, 0x2020, 0x6200, 0x6300, 0x2020}));
}

}  // namespace
