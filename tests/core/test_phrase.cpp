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
    const Utterances expected = pool == 44 ? Utterances{"_ m u n _ ,, @@ .", "_ s i _ ."}
                                           : Utterances{"_ m u n _ _ s i _ ."};
    EXPECT_EQ(rig.utterances, expected) << pool;
  }
}

// The pool cannot hold the whole phrase: its earlier words are given up, the
// rest of it is skipped, and at its end it is read again word by word, each
// word an utterance of its own. The next phrase is collected again.
TEST(PoolExhaustion, PhraseIsReadAgainWordByWord) {
  Rig rig(txt::language(), 16);
  rig.feed("moon sea note do moon. sea 1.");
  EXPECT_EQ(rig.utterances, (Utterances{"_ m u n _ @.", "_ s i _ @.", "_ n o t _ @.", "_ d u _ @.",
                                        "_ m u n _ @.", "_ s i _ _ 1 _ ."}));
  EXPECT_TRUE(rig.errors.empty());
  EXPECT_EQ(tps_free_count(rig.ctx), 16);
}

// The same when the piece that does not fit is a token, phonetic text, or
// the letter rules' output (the word is then made alone and read again).
TEST(PoolExhaustion, TokensPhoneticWordsAndLetterRules) {
  RuleImageBuilder b = txt::language();
  b.sections[0] = txt::rewrite_section(b, "Z", copies("z", 10));
  const std::string z = "_ z z z z z z z z z z A _";
  Rig rig(b, 16);
  rig.feed("moon sea 123456. moon sea #chatchat#. moon za. za.");
  EXPECT_EQ(rig.utterances, (Utterances{"_ m u n _ @.", "_ s i _ @.", "_ 1 2 3 4 5 6 _ @.",  //
                                        "_ m u n _ @.", "_ s i _ @.", "_ ch a t ch a t _ @.",  //
                                        "_ m u n _ @.", z + " @.",                             //
                                        z + " ."}));
  EXPECT_TRUE(rig.errors.empty());
  EXPECT_EQ(tps_free_count(rig.ctx), 16);
}

// A word that the pool cannot hold even alone is spelled.
TEST(PoolExhaustion, WordTooBigForThePoolIsSpelled) {
  RuleImageBuilder b = txt::language();
  b.sections[0] = txt::rewrite_section(b, "Z", copies("z", 20));
  Rig rig(b, 16);
  rig.feed("zz.");
  EXPECT_EQ(rig.utterances, (Utterances{"_ z _ _ z _ ."}));
  EXPECT_TRUE(rig.errors.empty());
}

// The phrase rules run out of elements: the phrase is read again at once,
// word by word (whose utterances end in "@.", which the rule leaves alone).
TEST(PoolExhaustion, PhraseRulesRunOut) {
  for (int s : {5, 2}) {
    RuleImageBuilder b = txt::language();
    b.sections[s] = txt::rewrite_section(b, ".", copies(".", 12));
    Rig rig(b, 16);
    rig.feed("moon sea.");
    EXPECT_EQ(rig.utterances, (Utterances{"_ m u n _ @.", "_ s i _ @."})) << "section " << s;
    EXPECT_TRUE(rig.errors.empty());
    EXPECT_EQ(tps_free_count(rig.ctx), 16);
  }
}

// While reading word by word, a word whose rules cannot run even alone is
// spelled; reading the phrase again would only meet it again.
TEST(PoolExhaustion, NoEndlessReading) {
  RuleImageBuilder b = txt::language();
  b.sections[5] = txt::rewrite_section(b, "u", copies("u", 20));
  Rig rig(b, 16);
  rig.feed("moon sea.");
  EXPECT_EQ(rig.utterances,
            (Utterances{"_ m _ @.", "_ o _ @.", "_ o _ @.", "_ n _ @.", "_ s i _ @."}));
  rig.feed(" sea.");
  EXPECT_EQ(rig.utterances.back(), "_ s i _ .");
}

}  // namespace
