// Phrase handling: word-by-word speech, transcription output, markers and
// rule variables, and the recovery when the element pool runs out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_test_util.h"
#include "tpchar.h"
#include "tpstr.h"

namespace {

using txt::Rig;
using Utterances = std::vector<std::string>;

std::string buffer_text(tts_context *ctx) {
  return std::string(reinterpret_cast<char *>(ctx->text), reinterpret_cast<char *>(ctx->text_write));
}

std::vector<std::string> copies(const std::string &s, size_t n) { return std::vector<std::string>(n, s); }

TEST(WordByWord, EachWordIsAnUtterance) {
  Rig rig;
  tts_ctrl(rig.ctx, CMD_MODE, 4);
  rig.feed("moon 12.");
  EXPECT_EQ(rig.utterances, (Utterances{"_ m u n _ @.", "_ 1 2 _ @."}));
  // The phrase end only lets the text go.
  EXPECT_EQ(rig.ctx->compact_wanted, 1);
  rig.feed("x");
  EXPECT_EQ(buffer_text(rig.ctx), "x");
}

// Transcription only: the phrase's symbols go to the phoneme callback,
// nothing is started, and the text is let go as after a spoken phrase.
TEST(Transcription, SymbolsGoToThePhonemeCallback) {
  Rig rig;
  tts_ctrl(rig.ctx, CMD_OUTPUT_FLAGS, 4);
  rig.feed("moon 1.");
  EXPECT_TRUE(rig.utterances.empty());
  EXPECT_EQ(rig.phonemes, (std::vector<std::string>{" ", "m", "u", "n", " ", " ", "1", " "}));  // no end marker
  EXPECT_EQ(tps_free_count(rig.ctx), 600);
  rig.feed("x");
  EXPECT_EQ(buffer_text(rig.ctx), "x");
  // Flag bit 0: the symbols are reported and the phrase is spoken too.
  Rig spoken;
  tts_ctrl(spoken.ctx, CMD_OUTPUT_FLAGS, 1);
  spoken.feed("sea.");
  EXPECT_EQ(spoken.phonemes, (std::vector<std::string>{" ", "s", "i", " ", "."}));
  EXPECT_EQ(spoken.utterances, (Utterances{"_ s i _ ."}));
}

// The word callback comes before the word's elements are stamped, so a
// marker set there marks the word; the phrase's last element carries the
// marker current at the phrase end.
TEST(Markers, WordsCarryTheMarkerOfTheirEnd) {
  Rig rig;
  tts_ctrl(rig.ctx, CMD_WORD_CB, reinterpret_cast<intptr_t>(+[](void *u, int32_t n) {
             auto *r = static_cast<Rig *>(u);
             r->word_lengths.push_back(n);
             tts_ctrl(r->ctx, CMD_MARKER, static_cast<intptr_t>(r->word_lengths.size()));
           }));
  rig.feed("moon sea.");
  ASSERT_EQ(rig.utterances, (Utterances{"_ m u n _ _ s i _ ."}));
  EXPECT_EQ(rig.markers[0], (std::vector<uint32_t>{2, 2, 2, 2, 2, 3, 3, 3, 3, 3}));
  EXPECT_EQ(rig.word_lengths, (std::vector<int32_t>{3, 2}));  // read position - token start - 1
}

// The phrase rules start with VAR 0-9 from the presets; the other sections
// leave the variables as they are.
TEST(RuleVariables, PresetsBeforeThePhraseRules) {
  Rig rig;
  tts_context *ctx = rig.ctx;
  for (int32_t i = 0; i < 10; ++i) tts_ctrl(ctx, CMD_VARIABLE, (i << 16) + 100 + i);
  for (int16_t &v : ctx->cw.var) v = -1;
  rig.feed("moon 12 ");
  for (int16_t v : ctx->cw.var) EXPECT_EQ(v, -1);
  rig.feed(".");
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(ctx->cw.var[i], 100 + i);
}

// A carriage return ends the phrase (as at the end of the text) when the
// pool is nearly used up.
TEST(PhraseEnd, LineEndWithFewFreeElements) {
  for (int16_t pool : {int16_t{44}, int16_t{45}}) {
    Rig rig(txt::language(), pool);
    rig.feed("moon\rsea.");  // "moon" holds 5 elements
    const Utterances expected =
        pool == 44 ? Utterances{"_ m u n _ ,, @@ .", "_ s i _ ."} : Utterances{"_ m u n _ _ s i _ ."};
    EXPECT_EQ(rig.utterances, expected) << pool;
  }
}

// Recovery when the pool of 16 elements runs out, with one rule that makes
// each element of phoneme `from` into `copies` elements of phoneme `to`, in
// section `section` (-1: none).
struct PoolCase {
  const char *name;
  int32_t section;
  const char *from;
  const char *to;
  size_t copies;
  std::string text;
  Utterances utterances;
};

class PoolExhaustion : public ::testing::TestWithParam<PoolCase> {};

TEST_P(PoolExhaustion, EveryWordIsStillSpoken) {
  const PoolCase &c = GetParam();
  RuleImageBuilder b = txt::language();
  if (c.section >= 0) b.sections[c.section] = txt::rewrite_section(b, c.from, copies(c.to, c.copies));
  Rig rig(b, 16);
  rig.feed(c.text);
  EXPECT_EQ(rig.utterances, c.utterances);
  EXPECT_TRUE(rig.errors.empty());
  EXPECT_EQ(tps_free_count(rig.ctx), 16);
}

const std::string kZ10 = "_ z z z z z z z z z z A _";

const PoolCase kPoolCases[] = {
    // The phrase does not fit: its earlier words are given up, the rest of it
    // is skipped, and at its end it is read again word by word, each word an
    // utterance of its own. The next phrase is collected again.
    {"PhraseIsReadAgainWordByWord",
     -1,
     "",
     "",
     0,
     "moon sea note do moon. sea 1.",
     {"_ m u n _ @.", "_ s i _ @.", "_ n o t _ @.", "_ d u _ @.", "_ m u n _ @.", "_ s i _ _ 1 _ ."}},
    // The same when the piece that does not fit is a token, phonetic text or
    // the letter rules' output (the word is then made alone and read again).
    {"TokensPhoneticTextAndLetterRules",
     0,
     "Z",
     "z",
     10,
     "moon sea 123456. moon sea #chatchat#. moon za. za.",
     {"_ m u n _ @.", "_ s i _ @.", "_ 1 2 3 4 5 6 _ @.", "_ m u n _ @.", "_ s i _ @.", "_ ch a t ch a t _ @.",
      "_ m u n _ @.", kZ10 + " @.", kZ10 + " ."}},
    // A phrase that begins inside phonetic text is read again as phonetic text.
    {"PhraseInsidePhoneticText",
     -1,
     "",
     "",
     0,
     "#a. ch ch ch ch ch ch. b#.",
     {"_ a _ .", "_ ch _ @.", "_ ch _ @.", "_ ch _ @.", "_ ch _ @.", "_ ch _ @.", "_ ch _ @.", "_ b _ ."}},
    // A word that does not fit even alone is spelled.
    {"WordTooBigForThePoolIsSpelled", 0, "Z", "z", 20, "zz.", {"_ z _ _ z _ ."}},
    // The phrase rules run out: the phrase is read again at once, word by word
    // (those utterances end in "@.", which the rule leaves alone).
    {"RulesBeforeThePhraseRulesRunOut", 5, ".", ".", 12, "moon sea.", {"_ m u n _ @.", "_ s i _ @."}},
    {"PhraseRulesRunOut", 2, ".", ".", 12, "moon sea.", {"_ m u n _ @.", "_ s i _ @."}},
    // While reading word by word, a word whose rules cannot run even alone is
    // spelled; reading the phrase again would only meet it again.
    {"NoEndlessReading",
     5,
     "u",
     "u",
     20,
     "moon sea. sea.",
     {"_ m _ @.", "_ o _ @.", "_ o _ @.", "_ n _ @.", "_ s i _ @.", "_ s i _ ."}},
};

INSTANTIATE_TEST_SUITE_P(Phrases, PoolExhaustion, ::testing::ValuesIn(kPoolCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
