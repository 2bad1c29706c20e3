// The text scanner: pieces of text fed one byte at a time become utterances.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "opsmooth.h"
#include "text_test_util.h"
#include "tpchar.h"
#include "tpstr.h"

namespace {

using txt::Rig;
using Utterances = std::vector<std::string>;

std::string repeat(const std::string &s, int32_t n) {
  std::string out;
  for (int32_t i = 0; i < n; ++i) out += s;
  return out;
}

struct ScanCase {
  const char *name;
  intptr_t mode;
  std::string text;
  Utterances utterances;
};

class Scanning : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scanning, TextBecomesUtterances) {
  const ScanCase &c = GetParam();
  Rig rig;
  tts_ctrl(rig.ctx, CMD_MODE, c.mode);
  rig.feed(c.text);
  EXPECT_EQ(rig.utterances, c.utterances);
  EXPECT_TRUE(rig.errors.empty());
}

const ScanCase kScanCases[] = {
    {"LexiconWords", 8, "moon sea.", {"_ m u n _ _ s i _ ."}},
    {"LetterWordsAndDigits", 8, "abc 123.", {"_ A B C _ _ 1 2 3 _ ."}},
    {"CaseDoesNotMatter", 8, "Moon SEA.", {"_ m u n _ _ s i _ ."}},
    {"JoinerInsideANumber", 8, "1-2 1-x.", {"_ 1 - 2 _ _ 1 _ _ - _ _ x _ ."}},
    {"JoinerAloneIsAToken", 8, "5 - 3 -x.", {"_ 5 _ _ - _ _ 3 _ _ - _ _ x _ ."}},
    {"PhoneticTextLongestMatch", 8, "#chat ab# x.", {"_ ch a t _ _ a b _ _ x _ ."}},
    {"TerminatorInsidePhoneticText", 8, "#a. b#.", {"_ a _ .", "_ b _ ."}},
    {"HyphenInsideAWord", 8, "co-operate.", {"_ C O _ _ hy _ _ O P E R A T E _ ."}},
    {"HyphenAtALineEndJoins", 8, "hyphen-\r\nated.", {"_ H Y P H E N A T E D _ ."}},
    {"HyphenAtALineEndSplitsWithModeBit4", 0x10, "hyphen-\r\nated.", {"_ H Y P H E N _ _ A T E D _ ."}},
    {"HyphenBeforeAToken", 8, "ab-1.", {"_ A B _ _ - 1 _ ."}},
    {"LineFeedIsIgnoredCarriageReturnIsStored", 8, "a\nb c\rd.", {"_ A B _ _ c _ _ d _ ."}},
    {"TwoCarriageReturnsEndThePhrase", 8, "moon\r\rsea\x17", {"_ m u n _ .", "_ s i _ ,, @@ ."}},
    {"EndOfText", 8, "moon\x17", {"_ m u n _ ,, @@ ."}},
    {"TerminatorFlag", 0x88, "moon! sea.", {"_ m u n _ @@ !", "_ s i _ @@ ."}},
    {"SpokenAloneCharacter", 8, "a#b.", {"_ a _ _ b _ ."}},
};

INSTANTIATE_TEST_SUITE_P(Scanner, Scanning, ::testing::ValuesIn(kScanCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The input filter drops a line feed and stores a carriage return.
TEST(Scanner, LineFeedIsDroppedCarriageReturnIsStored) {
  Rig rig;
  rig.feed("a\nb c\rd");
  EXPECT_EQ(std::string(reinterpret_cast<char *>(rig.ctx->text), reinterpret_cast<char *>(rig.ctx->text_write)),
            "ab c\rd");
}

TEST(Scanner, WithoutAnImageEveryByteIsIgnored) {
  TestCore core;
  for (char c : std::string("moon.\x17")) EXPECT_EQ(tpc_put_char(core.ctx, static_cast<uint8_t>(c)), TPC_MORE);
  EXPECT_EQ(core.ctx->text_write, core.ctx->text);
}

// Words and tokens of 85 bytes are read as one piece; one byte more and they
// are spelled. Phonetic text is spelled from 85 bytes on.
TEST(Scanner, OverLongPiecesAreSpelled) {
  struct Case {
    std::string text;
    std::string first;  // the first utterance
  };
  const Case cases[] = {
      {repeat("b", 85) + ".", "_ " + repeat("B ", 85) + "_ ."},
      {repeat("b", 86) + ".", repeat("_ b _ ", 86) + "."},
      {repeat("1", 85) + ".", "_ " + repeat("1 ", 85) + "_ ."},
      {repeat("1", 86) + ".", repeat("_ n 1 _ ", 86) + "."},
      {"#" + repeat("b", 84) + "#.", "_ " + repeat("b ", 84) + "_ ."},
      {"#" + repeat("b", 85) + "#.", "_ e s _ " + repeat("_ b _ ", 85) + "_ e s _ ."},
      // A long word that reaches a hyphen is spelled, hyphen included.
      {repeat("b", 86) + "-a.", repeat("_ b _ ", 86) + "_ m i _ _ a _ ."},
      // A long spelled token spells its joiners between digits.
      {repeat("1", 86) + "-2.", repeat("_ n 1 _ ", 86) + "_ m i _ _ n 2 _ ."},
  };
  for (const Case &c : cases) {
    Rig rig;
    rig.feed(c.text);
    ASSERT_FALSE(rig.utterances.empty()) << c.text;
    EXPECT_EQ(rig.utterances[0], c.first) << c.text;
    EXPECT_TRUE(rig.errors.empty()) << c.text;
  }
}

// Word by word under hold, each spelled letter completes an utterance with
// its own byte: given again after the utterance is taken, the byte is not
// read a second time.
TEST(Scanner, SpelledLettersWordByWordAreSpokenOnce) {
  Rig rig;
  tts_ctrl(rig.ctx, CMD_MODE, 4);
  rig.feed(repeat("b", 86) + " ");
  EXPECT_EQ(rig.utterances, std::vector<std::string>(86, "_ b _ @."));
}

// A missing lexicon entry for a character spoken alone is reported; the
// scanner goes on with the rest of the text.
TEST(Scanner, StatusesGoToTheErrorCallback) {
  RuleImageBuilder b = txt::language();
  b.class_codes['%'] = 0;
  Rig rig(b);
  rig.feed("a % b.");
  EXPECT_EQ(rig.errors, (std::vector<int32_t>{TP_NOT_IN_LEXICON}));
  EXPECT_EQ(rig.utterances, (Utterances{"_ a _ _ b _ ."}));
}

// A blank that the language does not ignore, or a joiner, that begins a
// token belongs to it: the token ends after it, not before it.
TEST(Scanner, TokenNeverEndsBeforeItsFirstByte) {
  RuleImageBuilder b = txt::language();
  b.class_codes['\t'] = -6;  // a blank, not ignored
  Rig rig(b);
  rig.feed("a\tb -.");
  EXPECT_EQ(rig.utterances, (Utterances{"_ a _ _ _ _ b _ _ - _ ."}));
}

// A token that begins with a joiner and does not fit the pool is spelled:
// the joiner is spoken as it is and the scanner reads on, never spelling the
// token again from the joiner for ever.
TEST(Scanner, SpelledTokenThatBeginsWithAJoiner) {
  for (int16_t pool : {int16_t{2}, int16_t{3}}) {
    Rig rig(txt::language(), pool);
    rig.feed("-x. 1-x.");
    EXPECT_FALSE(rig.errors.empty()) << pool;
    for (int32_t e : rig.errors) EXPECT_TRUE(tp_pool_empty(static_cast<uint16_t>(e))) << pool;
    EXPECT_EQ(tps_free_count(rig.ctx), pool);
  }
}

// In a spelled token, a joiner that cannot be spoken is reported and the
// digit after it is still spelled.
TEST(Scanner, SpelledTokenKeepsTheDigitAfterAFailedJoiner) {
  RuleImageBuilder b = txt::language();
  std::erase_if(b.lexicon, [](const auto &entry) { return entry.first == "-"; });
  Rig rig(b);
  rig.feed(repeat("1", 86) + "-2.");
  EXPECT_EQ(rig.errors, (std::vector<int32_t>{TP_NOT_IN_LEXICON}));
  EXPECT_EQ(rig.utterances, (Utterances{repeat("_ n 1 _ ", 86) + "_ n 2 _ ."}));
}

// After a phrase end the next stored byte drops the text before it, so the
// buffer always begins with the current phrase.
TEST(Scanner, BufferHoldsTheCurrentPhrase) {
  Rig rig;
  rig.feed("moon. se");
  EXPECT_EQ(std::string(reinterpret_cast<char *>(rig.ctx->text), reinterpret_cast<char *>(rig.ctx->text_write)), " se");
  rig.feed("a.");
  EXPECT_EQ(rig.utterances, (Utterances{"_ m u n _ .", "_ s i _ ."}));
}

// A phrase that fills the buffer is ended there with an inserted '.'; long
// spelled pieces and unclosed phonetic text are cut the same way, and no
// byte is written past the buffer.
TEST(Scanner, FullBufferEndsThePhrase) {
  const std::string texts[] = {repeat("ab ", 300), repeat("1", 2000), "#" + repeat("b", 2000), repeat("b", 2000)};
  for (const std::string &text : texts) {
    Rig rig(txt::language(), 4000);
    size_t most = 0;
    for (char c : text) {
      rig.put(static_cast<uint8_t>(c));
      most = std::max(most, static_cast<size_t>(rig.ctx->text_write - rig.ctx->text));
    }
    EXPECT_LE(most, static_cast<size_t>(TTS_TEXT_BUFFER)) << text.substr(0, 4);
    EXPECT_GE(rig.utterances.size(), text.size() / TTS_TEXT_CAPACITY) << text.substr(0, 4);
    EXPECT_TRUE(rig.errors.empty()) << text.substr(0, 4);
  }
  // The words of a phrase cut at the limit are all there, in order.
  Rig rig(txt::language(), 2000);
  rig.feed(repeat("ab ", 300) + ".");
  std::string all;
  for (const std::string &u : rig.utterances) all += u + " ";
  EXPECT_EQ(std::count(all.begin(), all.end(), 'A'), 300);
}

TEST(Scanner, EightBitPhoneticCharactersBecomeTheirDigraphs) {
  Rig rig;
  tts_ctrl(rig.ctx, CMD_CHARSET, 2);  // Latin-1: c cedilla is 0x87, digraph '"' 'c'
  rig.feed(
      "#\xE7"
      "a#.");
  EXPECT_EQ(rig.utterances, (Utterances{"_ c a _ ."}));
}

TEST(SpellAll, EveryCharacterIsAPhrase) {
  Rig rig;
  tts_ctrl(rig.ctx, CMD_MODE, 1);
  rig.feed("ab 1");
  EXPECT_EQ(rig.utterances, (Utterances{"_ a _ _ @.", "_ b _ _ @.", "_ n 1 _ _ @."}));
  EXPECT_EQ(rig.ctx->mode, 1);  // phrase collection was on for each character only
}

// The mark character and three bytes set the marker of what follows; a byte
// the filter refuses does not count as one of the three.
TEST(SpellAll, MarkerInTheText) {
  for (const std::string &mark : {std::string("\x01\x41\x80\xFF"), std::string("\x01\x41\x05\x80\x1F\xFF")}) {
    Rig rig;
    tts_ctrl(rig.ctx, CMD_MODE, 1);
    rig.feed(mark + "a");
    ASSERT_EQ(rig.utterances, (Utterances{"_ a _ _ @."}));
    for (uint32_t m : rig.markers[0]) EXPECT_EQ(m, 0x4180FFu);
  }
}

// Without hold: while the output is busy a finished phrase waits and the same
// byte is given again; it is stored once.
TEST(OutputBusy, TheSameByteIsGivenAgain) {
  Rig rig(txt::language(), 600, false);
  tts_context *ctx = rig.ctx;
  for (char c : std::string("moon")) EXPECT_EQ(rig.put(static_cast<uint8_t>(c)), TPC_MORE);
  EXPECT_EQ(rig.put('.'), TPC_READY);  // started at once
  for (char c : std::string(" sea")) EXPECT_EQ(rig.put(static_cast<uint8_t>(c)), TPC_MORE);
  EXPECT_EQ(rig.put('.'), TPC_WAIT);
  EXPECT_EQ(rig.put('.'), TPC_WAIT);
  auto text = [ctx] {
    return std::string(reinterpret_cast<char *>(ctx->text), reinterpret_cast<char *>(ctx->text_write));
  };
  EXPECT_EQ(text(), " sea.");
  while (ops_next_frame(ctx)) {
  }
  EXPECT_EQ(rig.put('.'), TPC_READY);
  EXPECT_EQ(text(), "");  // the spoken phrase is dropped and the '.' not stored again
  EXPECT_EQ(ctx->utterance_status, 0);
  EXPECT_TRUE(rig.errors.empty());
}

// Word by word, a word ends inside the buffer: the rest is scanned once the
// word has started, without the byte being stored again.
TEST(OutputBusy, ScanningResumesAfterTheWait) {
  Rig rig(txt::language(), 600, false);
  tts_context *ctx = rig.ctx;
  tts_ctrl(ctx, CMD_MODE, 4);
  rig.feed("moon");
  EXPECT_EQ(rig.put(' '), TPC_READY);
  rig.feed("sea");
  EXPECT_EQ(rig.put(' '), TPC_WAIT);
  EXPECT_EQ(rig.put(' '), TPC_WAIT);
  while (ops_next_frame(ctx)) {
  }
  EXPECT_EQ(rig.put(' '), TPC_READY);
  // The text before the word end is dropped; the space is there once, read.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(ctx->text), reinterpret_cast<char *>(ctx->text_write)), " ");
  EXPECT_EQ(ctx->text_read, ctx->text_write);
  EXPECT_EQ(ctx->char_stored, 0);
}

// A waiting utterance that is gone (the text side was reset) or has nothing
// to say ends the wait: the scanner does not answer 2 for ever.
TEST(OutputBusy, NothingLeftToStartEndsTheWait) {
  Rig rig(txt::language(), 600, false);
  tts_context *ctx = rig.ctx;
  rig.feed("moon. sea");
  EXPECT_EQ(rig.put('.'), TPC_WAIT);
  tts_ctrl(ctx, CMD_RESET, 1);
  EXPECT_EQ(rig.put('.'), TPC_MORE);
  EXPECT_EQ(rig.errors, (std::vector<int32_t>{TP_NOTHING_TO_SAY}));
  EXPECT_EQ(ctx->utterance_status, 0);
}

TEST(TextReset, StartsAfresh) {
  Rig rig;
  tts_context *ctx = rig.ctx;
  tts_ctrl(ctx, CMD_MODE, 1);
  rig.feed(std::string("\x01\x41\x80\xFF"));
  tts_ctrl(ctx, CMD_MODE, 8);
  rig.feed("moon ab");  // a word collected, a word in progress
  tpc_reset(ctx);
  EXPECT_EQ(ctx->text_write, ctx->text);
  EXPECT_EQ(ctx->marker_hi | ctx->marker_lo, 0);
  EXPECT_EQ(ctx->scan_state, TPC_START);
  EXPECT_EQ(tps_free_count(ctx), 600);
  rig.feed("sea.");
  EXPECT_EQ(rig.utterances, (Utterances{"_ s i _ ."}));
  for (uint32_t m : rig.markers[0]) EXPECT_EQ(m, 0u);
}

}  // namespace

namespace {

// Arbitrary bytes in every reading mode, with small and large pools and
// callbacks that replace words: the scanner neither stalls nor writes past
// its buffer, the text after them is still spoken, and every element goes
// back to the pool.
TEST(Scanner, ArbitraryBytes) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  RuleImageBuilder b = txt::language();
  b.sections[3] = txt::empty_section();
  b.sections[4] = txt::empty_section();
  RuleImageBuilder hyphen_letter = b;
  hyphen_letter.class_codes['-'] = 3;  // a language whose letters include the hyphen
  const char *alphabet = "ab cd-\r\n.#12,=\x80\xE7\x01\x17\x05 moon";
  const size_t alphabet_size = std::strlen(alphabet) + 1;  // the zero byte too
  for (intptr_t mode : {8, 4, 1, 0x10, 0x88, 0x108, 0x0C}) {
    for (int16_t pool : {int16_t{2}, int16_t{12}, int16_t{60}, int16_t{3000}}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " pool " << pool);
      Rig rig(pool == 60 ? hyphen_letter : b, pool);
      tts_ctrl(rig.ctx, CMD_MODE, mode);
      tts_ctrl(rig.ctx, CMD_CHARSET, mode & 3);
      std::string replacement;
      bool replacing = true;
      rig.lookup = [&](const std::string &, const char **r) -> int16_t {
        if (!replacing) return 0;
        const uint32_t k = next() % 8;
        if (k > 2) return 0;
        replacement.assign(next() % 20, 'q');
        *r = replacement.c_str();
        return static_cast<int16_t>(k);
      };
      rig.langlib = [](const std::string &) { return "ab"; };
      for (int32_t i = 0; i < 2500; ++i) {
        const uint32_t r = next();
        const uint8_t c =
            r % 5 == 0 ? static_cast<uint8_t>(r >> 3) : static_cast<uint8_t>(alphabet[(r >> 3) % alphabet_size]);
        rig.put(c);
        ASSERT_LE(rig.ctx->text_write, rig.ctx->text + TTS_TEXT_BUFFER);
        ASSERT_LE(rig.ctx->text_read, rig.ctx->text_write);
      }
      rig.put(23);
      // Then plain text, once the bytes held are read (after closing
      // phonetic text or a marker in progress).
      for (int32_t i = 0; i < 1000 && rig.ctx->text_read < rig.ctx->text_write; ++i) rig.put(' ');
      if (rig.ctx->scan_state == TPC_PHONETIC || rig.ctx->scan_state == TPC_SPELL_PHONETIC) rig.put('#');
      while (rig.ctx->scan_state == TPC_MARKER) rig.put('x');
      replacing = false;
      const size_t before = rig.utterances.size();
      rig.feed(mode & 1 ? "moon" : " moon sea.\x17");
      if (pool >= 12) {
        std::string tail;
        for (size_t k = before; k < rig.utterances.size(); ++k) tail += rig.utterances[k] + " ";
        EXPECT_NE(tail.find(mode & 1 ? "m _ _ @. _ o _ _ @. _ o _ _ @. _ n" : "m u n _"), std::string::npos) << tail;
        if (!(mode & 1)) {
          EXPECT_NE(tail.find("s i _"), std::string::npos) << tail;
        }
      }
      tts_ctrl(rig.ctx, CMD_RESET, 1);
      EXPECT_EQ(tps_free_count(rig.ctx), pool) << mode << " " << pool;
    }
  }
}

}  // namespace
