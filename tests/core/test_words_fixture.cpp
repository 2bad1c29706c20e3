// Text through the compiled fixture language: its lexicon in both forms, its
// letter, token, separator and phrase rules, and speaking without hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "opsmooth.h"
#include "text_test_util.h"
#include "tpchar.h"

namespace {

using txt::Rig;
using Utterances = std::vector<std::string>;

class FixtureLanguage : public ::testing::TestWithParam<bool> {};

TEST_P(FixtureLanguage, TextBecomesSounds) {
  Rig rig(txt::fixture_image(GetParam()));
  rig.feed("Moon cat cent 12 3 #mun# test bad.");
  // Lexicon words, letter rules (C before a front vowel is s), token rules,
  // phonetic text; one separator between words (section 5).
  EXPECT_EQ(rig.utterances, (Utterances{"_ m u n _ k a t _ s e n t _ e n t u _ t i _ m u n _ t e s t _ b a d _ ."}));
  // The phrase rules lengthen the last vowel (a: 12 frames) by 6.
  ASSERT_EQ(rig.durations.size(), 1u);
  const std::vector<int16_t> &d = rig.durations[0];
  EXPECT_EQ(d[d.size() - 4], 18);
  EXPECT_EQ(d[2], 11);  // the u of moon keeps its own
  EXPECT_TRUE(rig.errors.empty());
}

TEST_P(FixtureLanguage, WordByWordAndEndOfText) {
  Rig rig(txt::fixture_image(GetParam()));
  tts_ctrl(rig.ctx, CMD_MODE, 4);
  rig.feed("sea note\x17");
  tts_ctrl(rig.ctx, CMD_MODE, 8);
  rig.feed("a b\x17");
  EXPECT_EQ(rig.utterances, (Utterances{"_ s i _ @.", "_ n o t _ @.", "_ e _ b i _ ,, @@ ."}));
}

INSTANTIATE_TEST_SUITE_P(Words, FixtureLanguage, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "BlockLexicon" : "FirstLetterRuns"; });

// Without hold every utterance is started in the text context and spoken
// frame by frame; the next one waits until the output is done.
TEST(FixtureSpeech, UtterancesAreSpokenInTurn) {
  Rig rig(txt::fixture_image(), 600, false);
  tts_context *ctx = rig.ctx;
  int32_t frames = 0;
  std::vector<int16_t> answers;
  for (char c : std::string("moon. sea.")) {
    int16_t r;
    while ((r = rig.put(static_cast<uint8_t>(c))) == TPC_WAIT) {
      answers.push_back(r);
      while (ops_next_frame(ctx)) ++frames;
    }
    if (r == TPC_READY) answers.push_back(r);
  }
  while (ops_next_frame(ctx)) ++frames;
  EXPECT_EQ(answers, (std::vector<int16_t>{TPC_READY, TPC_WAIT, TPC_READY}));
  // moon: separator 2, m 7, u 11 + 6, n 6, separator 2, '.' 20; sea: 2, s 9, i 10 + 6, 2, 20.
  EXPECT_EQ(frames, 54 + 49);
  EXPECT_TRUE(rig.errors.empty());
}

}  // namespace
