// The synthesizer's commands, its computed tables and the generate loop
// that cuts the output into frame periods.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core_alloc.h"
#include "rule_image_builder.h"
#include "synt.h"
#include "syntstate.h"
#include "tts.h"

namespace {

// The type-0 generator a state uses: its vector form where the processor has
// the instructions for it.
synt_generator_fn on_this_cpu(synt_generator_fn scalar) {
  if (!synt_wide_available()) return scalar;
  if (scalar == &synt_generate0) return &synt_generate0_wide;
  if (scalar == &synt_generate0_16k) return &synt_generate0_16k_wide;
  return scalar;
}

// A state that is destroyed with the test; checks that nothing leaks.
class Synth {
 public:
  explicit Synth(int16_t type = SYNT_TYPE_FORMANT, int32_t rate = 0) : live_(test_alloc::live_blocks()) {
    EXPECT_EQ(synt_ctrl(&s, SYNT_CREATE + type, 0), SYNT_OK);
    if (rate) {
      EXPECT_EQ(synt_ctrl(s, SYNT_SAMPLE_RATE, rate), SYNT_OK);
    }
  }
  ~Synth() {
    if (s) {
      EXPECT_EQ(synt_ctrl(s, SYNT_DESTROY, 0), SYNT_OK);
    }
    EXPECT_EQ(test_alloc::live_blocks(), live_);
  }
  Synth(const Synth &) = delete;
  Synth &operator=(const Synth &) = delete;
  synt_state *s = nullptr;

 private:
  int32_t live_;
};

// Frame source for the callback: counts its calls, records the samples
// done at each call, hands out a frame of table-A defaults or null.
struct Source {
  synt_state *synth = nullptr;
  synt_frame frame{};
  bool give_null = false;
  std::vector<int16_t> done_at_call;

  explicit Source(synt_state *s) : synth(s) {
    for (int32_t e = 0; e < SYNT_USED_PARAMS; ++e) frame.word[e + 1] = synt_table_a[e].value;
    EXPECT_EQ(synt_ctrl(s, SYNT_FRAME_CB, reinterpret_cast<intptr_t>(&Source::fetch)), SYNT_OK);
    EXPECT_EQ(synt_ctrl(s, SYNT_USER_DATA, reinterpret_cast<intptr_t>(this)), SYNT_OK);
  }
  static const synt_frame *fetch(void *user) {
    auto *self = static_cast<Source *>(user);
    int16_t done = -1;
    EXPECT_EQ(synt_ctrl(self->synth, SYNT_SAMPLES_DONE, reinterpret_cast<intptr_t>(&done)), SYNT_OK);
    self->done_at_call.push_back(done);
    return self->give_null ? nullptr : &self->frame;
  }
  size_t calls() const { return done_at_call.size(); }
};

TEST(SyntCreate, NewStateHasTheDefaults) {
  for (int16_t type : {SYNT_TYPE_FORMANT, SYNT_TYPE_REDUCED}) {
    SCOPED_TRACE(type);
    Synth synth(type);
    const synt_state &s = *synth.s;
    EXPECT_EQ(s.type, type);
    EXPECT_EQ(s.mark, 0);
    EXPECT_EQ(s.frame_rate, 100);
    EXPECT_EQ(s.sample_rate, 11025);
    EXPECT_EQ(s.format, 1);
    EXPECT_EQ(s.table_choice, 0);
    EXPECT_EQ(s.samples_left, 0);
    EXPECT_EQ(s.halving, 0);
    EXPECT_EQ(s.frame_cb, nullptr);
    EXPECT_EQ(s.user, nullptr);
    EXPECT_EQ(s.names, nullptr);
    for (int32_t e = 0; e < SYNT_PARAMS; ++e) {
      EXPECT_STREQ(s.tables->params[e].name, synt_table_a[e].name);
      EXPECT_EQ(s.tables->params[e].position, e < SYNT_USED_PARAMS ? e + 1 : -1) << e;
    }
    auto check_records = [](const auto *coef, const auto *gen, int32_t tilt) {
      EXPECT_EQ(coef->noise_mask, 0x1D87);
      EXPECT_EQ(coef->tilt, tilt);
      EXPECT_EQ(gen->pitch_counter, 512);
      EXPECT_EQ(gen->noise, 0xFFF8);
    };
    if (type == SYNT_TYPE_FORMANT) {
      EXPECT_EQ(s.update, &synt_update0);
      EXPECT_EQ(s.generator, on_this_cpu(&synt_generate0));
      check_records(synt_coef0_of(synth.s), synt_gen0_of(synth.s), 231337269);  // 200 Hz at 11025
    } else {
      EXPECT_EQ(s.update, &synt_update1);
      EXPECT_EQ(s.generator, &synt_generate1);
      check_records(synt_coef1_of(synth.s), synt_gen1_of(synth.s), 932909728);  // 1000 Hz at 11025
    }
  }
}

TEST(SyntCreate, TypesWithoutASignalPathAreRefused) {
  const int32_t live = test_alloc::live_blocks();
  for (int16_t type = 2; type <= 8; ++type) {
    auto *sentinel = reinterpret_cast<synt_state *>(0x1);
    synt_state *s = sentinel;
    EXPECT_EQ(synt_ctrl(&s, SYNT_CREATE + type, 0), SYNT_ERR_TYPE) << type;
    EXPECT_EQ(s, nullptr);
  }
  EXPECT_EQ(test_alloc::live_blocks(), live);
  EXPECT_EQ(synt_create(nullptr, 0), SYNT_ERR_ARGUMENT);
  EXPECT_EQ(synt_ctrl(nullptr, SYNT_CREATE, 0), SYNT_ERR_ARGUMENT);
}

TEST(SyntCreate, EveryFailedAllocationReportsMemoryAndLeaksNothing) {
  for (int16_t type : {SYNT_TYPE_FORMANT, SYNT_TYPE_REDUCED}) {
    const int32_t live = test_alloc::live_blocks();
    int32_t allowed = 0;
    for (;; ++allowed) {
      auto *sentinel = reinterpret_cast<synt_state *>(0x1);
      synt_state *s = sentinel;
      test_alloc::fail_after(allowed);
      const int32_t rc = synt_create(&s, type);
      test_alloc::reset();
      if (rc == SYNT_OK) {
        EXPECT_EQ(synt_ctrl(s, SYNT_DESTROY, 0), SYNT_OK);
        break;
      }
      EXPECT_EQ(rc, SYNT_ERR_MEMORY) << allowed;
      EXPECT_EQ(s, sentinel) << "nothing is stored on failure";
      EXPECT_EQ(test_alloc::live_blocks(), live) << allowed;
    }
    EXPECT_EQ(allowed, 11) << "state, tables, voice, parameter copy, five tables, coefficients, generator";
    EXPECT_EQ(test_alloc::live_blocks(), live);
  }
}

TEST(SyntCtrl, CommandResults) {
  Synth synth;
  int16_t done = 0;
  struct Case {
    int32_t command;
    intptr_t value;
    int32_t result;
  };
  const Case cases[] = {
      {12, 0, SYNT_ERR_COMMAND},
      {20, 0, SYNT_ERR_COMMAND},
      {-1, 0, SYNT_ERR_COMMAND},
      {0x7FFF, 0, SYNT_ERR_COMMAND},
      {SYNT_FRAME_CB, 0, SYNT_ERR_NO_FRAME_CB},
      {SYNT_USER_DATA, 0, SYNT_ERR_NO_USER_DATA},
      {SYNT_PARAM_NAMES, 0, SYNT_ERR_ARGUMENT},
      {SYNT_SAMPLES_DONE, 0, SYNT_ERR_ARGUMENT},
      {SYNT_SAMPLES_DONE, reinterpret_cast<intptr_t>(&done), SYNT_OK},
      {SYNT_FLUSH_FRAME, 0, SYNT_OK},
      {SYNT_FORMAT, 0, SYNT_ERR_ARGUMENT},     // one byte per sample: refused
      {SYNT_FORMAT, 0x10, SYNT_ERR_ARGUMENT},  // low four bits 0
      {SYNT_FORMAT, 0x11, SYNT_OK},
      {SYNT_FORMAT, 2, SYNT_OK},
      {SYNT_PARAM_TABLE, 0, SYNT_OK},
      {0x10000 + SYNT_FRAME_RATE, 150, SYNT_OK},  // the command is taken as 16-bit
  };
  for (const Case &c : cases) EXPECT_EQ(synt_ctrl(synth.s, c.command, c.value), c.result) << c.command;
  EXPECT_EQ(synth.s->format, 2);
  EXPECT_EQ(synth.s->frame_rate, 150);
  EXPECT_EQ(synth.s->frame_cb, nullptr) << "a null callback is stored anyway";
  for (int32_t command = SYNT_FRAME_CB; command <= SYNT_DESTROY; ++command) {
    if (command != 12) {
      EXPECT_EQ(synt_ctrl(nullptr, command, 1), SYNT_ERR_ARGUMENT) << command;
    }
  }
  EXPECT_EQ(synt_ctrl(nullptr, 12, 0), SYNT_ERR_COMMAND);
}

TEST(SyntCtrl, FrameRateIsClamped) {
  Synth synth;
  const intptr_t values[][2] = {{0, 2},     {1, 2},       {-7, 2},      {2, 2},
                                {150, 150}, {1000, 1000}, {5000, 1000}, {intptr_t{1} << 40, 1000}};
  for (const auto &v : values) {
    EXPECT_EQ(synt_ctrl(synth.s, SYNT_FRAME_RATE, v[0]), SYNT_OK);
    EXPECT_EQ(synth.s->frame_rate, v[1]) << v[0];
  }
}

TEST(SyntCtrl, SampleRateByType) {
  struct Case {
    int16_t type;
    int32_t value;
    int32_t stored;
    int16_t halving;
    synt_generator_fn generator;
  };
  const Case cases[] = {
      {SYNT_TYPE_FORMANT, 22050, 22050, 0, &synt_generate0}, {SYNT_TYPE_FORMANT, 16000, 16000, 0, &synt_generate0_16k},
      {SYNT_TYPE_FORMANT, 16001, 16001, 0, &synt_generate0}, {SYNT_TYPE_FORMANT, 8000, 8000, 0, &synt_generate0},
      {SYNT_TYPE_REDUCED, 22050, 11025, 1, &synt_generate1}, {SYNT_TYPE_REDUCED, 16000, 8000, 1, &synt_generate1},
      {SYNT_TYPE_REDUCED, 15999, 15999, 0, &synt_generate1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    Synth synth(c.type, c.value);
    EXPECT_EQ(synth.s->sample_rate, c.stored);
    EXPECT_EQ(synth.s->halving, c.halving);
    EXPECT_EQ(synth.s->generator, on_this_cpu(c.generator));
  }
}

TEST(SyntCtrl, SampleRatesOutsideTheRangeAreRefusedAndChangeNothing) {
  Synth synth(SYNT_TYPE_FORMANT, 16000);
  for (intptr_t rate :
       {intptr_t{0}, intptr_t{-1}, intptr_t{-16000}, intptr_t{SYNT_MAX_SAMPLE_RATE + 1}, intptr_t{1} << 33}) {
    EXPECT_EQ(synt_ctrl(synth.s, SYNT_SAMPLE_RATE, rate), SYNT_ERR_ARGUMENT) << rate;
    EXPECT_EQ(synth.s->sample_rate, 16000);
    EXPECT_EQ(synth.s->generator, on_this_cpu(&synt_generate0_16k));
  }
}

// Computed tables against values worked out independently from the formulas.
TEST(SyntTables, MatchTheFormulas) {
  Synth synth;
  const int16_t *gain = synth.s->tables->gain;
  const int16_t gains[][2] = {{0, 0}, {1, 1036}, {10, 2920}, {20, 9234}, {30, 29203}, {31, 32767}};
  for (const auto &g : gains) EXPECT_EQ(gain[g[0]], g[1]) << g[0];

  struct RateCase {
    int32_t rate;
    int16_t resonance[7];  // frequency indices 0, 3, 44, 61, 91, 107, 127
    int16_t radius[7];
    int16_t bandwidth1[5];  // bandwidth indices 0, 1, 10, 25, 31
    int16_t bandwidth2[5];
    int32_t tilt;
  };
  const int32_t freqs[7] = {0, 3, 44, 61, 91, 107, 127};
  const int32_t bands[5] = {0, 1, 10, 25, 31};
  const RateCase cases[] = {
      {16000,
       {32357, 32340, 31324, 29501, 17305, -392, -28960},
       {-32119, -32117, -32007, -31839, -31057, -30200, -28417},
       {32767, 32561, 30771, 24074, 12705},
       {32767, 32357, 28897, 17687, 4926},
       162209639},
      {22050,
       {32486, 32477, 31927, 30937, 24080, 13027, -14264},
       {-32295, -32294, -32214, -32091, -31517, -30884, -29550},
       {32767, 32617, 31306, 26199, 16477},
       {32767, 32469, 29911, 20948, 8285},
       118963740},
  };
  for (const RateCase &c : cases) {
    SCOPED_TRACE(c.rate);
    ASSERT_EQ(synt_ctrl(synth.s, SYNT_SAMPLE_RATE, c.rate), SYNT_OK);
    const synt_tables &t = *synth.s->tables;
    for (int32_t i = 0; i < 7; ++i) {
      EXPECT_EQ(t.resonance[freqs[i]], c.resonance[i]) << freqs[i];
      EXPECT_EQ(t.radius[freqs[i]], c.radius[i]) << freqs[i];
    }
    for (int32_t i = 0; i < 5; ++i) {
      EXPECT_EQ(t.bandwidth1[bands[i]], c.bandwidth1[i]) << bands[i];
      EXPECT_EQ(t.bandwidth2[bands[i]], c.bandwidth2[i]) << bands[i];
    }
    EXPECT_EQ(synt_coef0_of(synth.s)->tilt, c.tilt);
  }
}

TEST(SyntParamNames, LocateParametersByName) {
  Synth synth;
  const synt_param *params = synth.s->tables->params;
  auto name = [](const char *n) { return static_cast<int16_t>((n[0] << 8) | n[1]); };

  // Negative count: n = 8 entries; entry 1 is not searched; the first match wins.
  const int16_t core_list[] = {-8,         name("F3"), name("F1"), name("B1"), name("F1"),
                               name("A0"), name("F0"), name("RG"), name("F2")};
  ASSERT_EQ(synt_ctrl(synth.s, SYNT_PARAM_NAMES, reinterpret_cast<intptr_t>(core_list)), SYNT_OK);
  EXPECT_EQ(synth.s->names, core_list);
  EXPECT_EQ(params[SYNT_F1].position, 2);
  EXPECT_EQ(params[SYNT_B1].position, 3);
  EXPECT_EQ(params[SYNT_A0].position, 5);
  EXPECT_EQ(params[SYNT_F0].position, 6);
  EXPECT_EQ(params[21].position, 7);        // RG, carried but unused
  EXPECT_EQ(params[SYNT_F3].position, -1);  // only in entry 1
  EXPECT_EQ(params[SYNT_F2].position, -1);  // entry 8 is past n - 1

  // Count 0 or more: searched as 25 entries.
  int16_t list25[26] = {0};
  list25[24] = name("K1");
  list25[25] = name("K2");
  ASSERT_EQ(synt_ctrl(synth.s, SYNT_PARAM_NAMES, reinterpret_cast<intptr_t>(list25)), SYNT_OK);
  EXPECT_EQ(params[SYNT_K1].position, 24);
  EXPECT_EQ(params[SYNT_K2].position, -1);
  EXPECT_EQ(params[SYNT_F1].position, -1);

  // n below 3: nothing is found.
  const int16_t short_list[] = {-2, name("F1"), name("F1")};
  ASSERT_EQ(synt_ctrl(synth.s, SYNT_PARAM_NAMES, reinterpret_cast<intptr_t>(short_list)), SYNT_OK);
  for (int32_t e = 0; e < SYNT_PARAMS; ++e) EXPECT_EQ(params[e].position, -1) << e;

  // The table choice restores the default positions.
  ASSERT_EQ(synt_ctrl(synth.s, SYNT_PARAM_TABLE, 0), SYNT_OK);
  EXPECT_EQ(params[SYNT_F1].position, 1);
  EXPECT_EQ(params[SYNT_F0].position, 21);
}

TEST(SyntParamNames, AHugeCountReadsNoMoreThanTheFrameWords) {
  Synth synth;
  // Exactly 32 entries on the heap, so that reading past them is caught.
  std::vector<int16_t> list(SYNT_FRAME_WORDS, 0);
  list[0] = -30000;
  list[31] = static_cast<int16_t>(('F' << 8) | '0');
  ASSERT_EQ(synt_ctrl(synth.s, SYNT_PARAM_NAMES, reinterpret_cast<intptr_t>(list.data())), SYNT_OK);
  EXPECT_EQ(synth.s->tables->params[SYNT_F0].position, 31);
  list[0] = INT16_MIN;
  ASSERT_EQ(synt_ctrl(synth.s, SYNT_PARAM_NAMES, reinterpret_cast<intptr_t>(list.data())), SYNT_OK);
  EXPECT_EQ(synth.s->tables->params[SYNT_F0].position, 31);
}

TEST(SyntParamTable, TableBCarriesHertzDefaults) {
  Synth synth;
  ASSERT_EQ(synt_ctrl(synth.s, SYNT_PARAM_TABLE, 5), SYNT_OK);
  EXPECT_EQ(synth.s->table_choice, 5);
  const synt_param *params = synth.s->tables->params;
  EXPECT_EQ(params[SYNT_F1].value, 650);
  EXPECT_EQ(params[SYNT_F0].value, 100);
  EXPECT_EQ(params[29].value, 4000);
  EXPECT_EQ(params[SYNT_F1].position, 1);
  EXPECT_EQ(synth.s->update, &synt_update0);
}

// --- the generate loop ---

TEST(SyntGenerate, FramePeriodsOf147SamplesAtRate150) {
  Synth synth(SYNT_TYPE_FORMANT, 22050);
  Source source(synth.s);
  ASSERT_EQ(synt_ctrl(synth.s, SYNT_FRAME_RATE, 150), SYNT_OK);
  std::vector<int16_t> buffer(600);
  EXPECT_EQ(synt_generate(synth.s, buffer.data(), 600), 600);
  EXPECT_EQ(source.done_at_call, (std::vector<int16_t>{0, 147, 294, 441, 588}));
}

TEST(SyntGenerate, NullFramesWriteSilenceThatIsNotCounted) {
  for (bool installed : {true, false}) {
    SCOPED_TRACE(installed);
    Synth synth(SYNT_TYPE_FORMANT, 16000);
    Source source(synth.s);
    source.give_null = true;
    if (!installed) synt_ctrl(synth.s, SYNT_FRAME_CB, 0);
    std::vector<int16_t> buffer(500, 0x5A5A);
    EXPECT_EQ(synt_generate(synth.s, buffer.data(), 500), 0);
    EXPECT_EQ(std::vector<int16_t>(500, 0), buffer);
    EXPECT_EQ(source.calls(), installed ? 4u : 0u);  // 160 + 160 + 160 + 20
    int16_t done = -1;
    synt_ctrl(synth.s, SYNT_SAMPLES_DONE, reinterpret_cast<intptr_t>(&done));
    EXPECT_EQ(done, 0);
  }
}

TEST(SyntGenerate, APeriodContinuesInTheNextCall) {
  Synth synth(SYNT_TYPE_FORMANT, 22050);
  Source source(synth.s);
  source.frame.word[20] = 28;  // A0, loud enough to be heard
  std::vector<int16_t> split(440, 0x5A5A);
  EXPECT_EQ(synt_generate(synth.s, split.data(), 300), 300);
  EXPECT_EQ(source.done_at_call, (std::vector<int16_t>{0, 220}));
  EXPECT_EQ(synt_generate(synth.s, split.data() + 300, 140), 140);
  EXPECT_EQ(source.calls(), 2u) << "the second period ends without a new frame";
  int16_t last = 0;
  EXPECT_EQ(synt_generate(synth.s, &last, 1), 1);
  EXPECT_EQ(source.done_at_call, (std::vector<int16_t>{0, 220, 0}));

  // The split output is the output of one call: the signal runs on.
  Synth whole(SYNT_TYPE_FORMANT, 22050);
  Source whole_source(whole.s);
  whole_source.frame = source.frame;
  std::vector<int16_t> once(440);
  EXPECT_EQ(synt_generate(whole.s, once.data(), 440), 440);
  EXPECT_EQ(split, once);
  EXPECT_NE(once, std::vector<int16_t>(440, 0));
}

TEST(SyntGenerate, FlushEndsThePeriodAtOnce) {
  Synth synth(SYNT_TYPE_FORMANT, 22050);
  Source source(synth.s);
  std::vector<int16_t> buffer(300);
  EXPECT_EQ(synt_generate(synth.s, buffer.data(), 100), 100);
  ASSERT_EQ(synt_ctrl(synth.s, SYNT_FLUSH_FRAME, 0), SYNT_OK);
  EXPECT_EQ(synt_generate(synth.s, buffer.data(), 300), 300);
  EXPECT_EQ(source.done_at_call, (std::vector<int16_t>{0, 0, 220}));
}

TEST(SyntGenerate, HalvedType1PeriodsAreTwiceTheHalfRatePeriod) {
  Synth synth(SYNT_TYPE_REDUCED, 22050);
  Source source(synth.s);
  std::vector<int16_t> buffer(441, 0x5A5A);
  EXPECT_EQ(synt_generate(synth.s, buffer.data(), 441), 441);
  // 2 x (11025 / 100); the reduced model pulls a frame per generator step
  // and writes silence in place of samples.
  EXPECT_EQ(source.done_at_call, (std::vector<int16_t>{0, 220, 440}));
  EXPECT_EQ(buffer, std::vector<int16_t>(441, 0));
}

TEST(SyntGenerate, RatesBelowTheFrameRateGiveOneSamplePeriods) {
  struct Case {
    int32_t rate;
    int32_t frame_rate;
  };
  for (const Case &c : {Case{50, 100}, Case{1, 2}, Case{500, 1000}}) {
    SCOPED_TRACE(c.rate);
    Synth synth(SYNT_TYPE_FORMANT, c.rate);
    Source source(synth.s);
    ASSERT_EQ(synt_ctrl(synth.s, SYNT_FRAME_RATE, c.frame_rate), SYNT_OK);
    std::vector<int16_t> buffer(10);
    EXPECT_EQ(synt_generate(synth.s, buffer.data(), 10), 10);
    EXPECT_EQ(source.calls(), 10u);
  }
}

TEST(SyntGenerate, LongestPeriodsFitTheirCounter) {
  Synth synth(SYNT_TYPE_FORMANT, SYNT_MAX_SAMPLE_RATE);
  Source source(synth.s);
  ASSERT_EQ(synt_ctrl(synth.s, SYNT_FRAME_RATE, 2), SYNT_OK);
  std::vector<int16_t> buffer(32767);
  EXPECT_EQ(synt_generate(synth.s, buffer.data(), 32767), 32767);
  EXPECT_EQ(synt_generate(synth.s, buffer.data(), 10), 10);
  EXPECT_EQ(source.done_at_call, (std::vector<int16_t>{0, 0}));  // 32767-sample periods
}

TEST(SyntGenerate, EmptyRequestsWriteNothing) {
  Synth synth(SYNT_TYPE_FORMANT, 16000);
  Source source(synth.s);
  int16_t buffer[4] = {7, 7, 7, 7};
  EXPECT_EQ(synt_generate(synth.s, buffer, 0), 0);
  EXPECT_EQ(synt_generate(synth.s, buffer, -5), 0);
  EXPECT_EQ(synt_generate(synth.s, nullptr, 4), 0);
  EXPECT_EQ(synt_generate(nullptr, buffer, 4), 0);
  EXPECT_EQ(source.calls(), 0u);
  for (int16_t v : buffer) EXPECT_EQ(v, 7);
}

}  // namespace

// The name list a bound context hands out (CMD_PARAM_NAMES) locates the
// synthesizer's parameters at the frame words of the prefix form.
TEST(SyntParamNames, TheCoreListLocatesEveryFrameParameter) {
  RuleImageBuilder b;
  const char *frame[] = {"F1", "B1", "F2", "B2", "F3", "B3", "F4", "B4", "FH", "K1", "C1",
                         "K2", "C2", "FN", "BN", "AK", "AC", "AH", "AN", "A0", "F0"};
  for (int i = 0; i < 21; ++i) b.params[5 + i].name = frame[i];
  TestCore core(b);
  const auto *list = reinterpret_cast<const int16_t *>(tts_ctrl(core.ctx, CMD_PARAM_NAMES, 1));
  Synth synth;
  ASSERT_EQ(synt_ctrl(synth.s, SYNT_PARAM_NAMES, reinterpret_cast<intptr_t>(list)), SYNT_OK);
  const synt_param *params = synth.s->tables->params;
  for (int i = 0; i < 21; ++i) EXPECT_EQ(params[i].position, 2 + i) << frame[i];
}
