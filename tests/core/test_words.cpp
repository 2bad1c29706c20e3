// Word handling: the lookup callback, the core lexicon, word splitting, the
// language library, the letter rules and their failures.
#include <gtest/gtest.h>

#include <cstring>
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

// Result 1 replaces the word in the text buffer and the replacement is read
// from its start; result 2 encloses it in escape characters, so it is read as
// phonetic text. The callback sees the word as it stands in the buffer.
TEST(LookupCallback, ReplacesTheWordInTheBuffer) {
  struct Case {
    int16_t result;
    const char *replacement;
    Utterances utterances;
    std::vector<std::string> lookups;
  };
  const Case cases[] = {
      {1, "note", {"_ n o t _ _ s i _ ."}, {"Moon", "note", "sea"}},
      {2, "ch un", {"_ ch _ _ u n _ _ s i _ ."}, {"Moon", "sea"}},
      {1, "", {"_ s i _ ."}, {"Moon", "sea"}},
      {1, nullptr, {"_ m u n _ _ s i _ ."}, {"Moon", "sea"}},  // no replacement: the word stays
      {1, "Moon", {"_ m u n _ _ s i _ ."}, {"Moon", "sea"}},   // the word itself: it stays
      {0, "note", {"_ m u n _ _ s i _ ."}, {"Moon", "sea"}},
  };
  for (const Case &c : cases) {
    Rig rig;
    rig.lookup = [&c](const std::string &word, const char **replacement) -> int16_t {
      if (word != "Moon") return 0;
      *replacement = c.replacement;
      return c.result;
    };
    rig.feed("Moon sea.");
    EXPECT_EQ(rig.utterances, c.utterances) << c.result << " " << (c.replacement ? c.replacement : "null");
    EXPECT_EQ(rig.lookups, c.lookups);
    EXPECT_TRUE(rig.errors.empty());
  }
}

// A replacement that would take the write position to the buffer's limit is
// refused with 0x71: the buffer keeps the text as it was, the word is not
// spoken and the text after it is.
TEST(LookupCallback, ReplacementThatDoesNotFit) {
  const std::string big(TTS_TEXT_BUFFER * 2, 'a');
  // "moon " is in the buffer: a replacement of 671 bytes would end at the limit.
  for (size_t room : {size_t{TTS_TEXT_CAPACITY - 1}, big.size()}) {
    Rig rig;
    const std::string replacement = big.substr(0, room);
    rig.lookup = [&](const std::string &word, const char **r) -> int16_t {
      *r = replacement.c_str();
      return word == "moon" ? 1 : 0;
    };
    rig.feed("moon");
    EXPECT_EQ(rig.put(' '), TPC_MORE);
    EXPECT_EQ(rig.errors, (std::vector<int32_t>{TP_NO_ROOM}));
    EXPECT_EQ(buffer_text(rig.ctx), "moon ");
    rig.feed("sea.");
    EXPECT_EQ(rig.utterances, (Utterances{"_ s i _ ."}));
  }
  // One byte less fits: the replacement is read (and spelled, being long).
  Rig rig(txt::language(), 4000);
  const std::string replacement = big.substr(0, TTS_TEXT_CAPACITY - 2);
  rig.lookup = [&](const std::string &word, const char **r) -> int16_t {
    *r = replacement.c_str();
    return word == "moon" ? 1 : 0;
  };
  rig.feed("moon ");
  EXPECT_TRUE(rig.errors.empty());
  EXPECT_EQ(buffer_text(rig.ctx).size(), replacement.size() + 1);
}

// Lexicon words are spoken from their transcription without the letter
// rules; other words go through them (here: 'u' becomes 'o', 'A' becomes 'a').
TEST(CoreLexicon, LexiconWordsSkipTheLetterRules) {
  RuleImageBuilder b = txt::language();
  std::vector<uint16_t> s0 = txt::rewrite_section(b, "u", {"o"});
  const std::vector<uint16_t> second = txt::rewrite_section(b, "A", {"a"});
  s0.pop_back();  // CW_END; the second section's rule follows
  s0.insert(s0.end(), second.begin() + 1, second.end());
  b.sections[0] = s0;
  for (bool block : {false, true}) {
    b.lexicon_block = block;
    Rig rig(b);
    rig.feed("moon cat.");
    EXPECT_EQ(rig.utterances, (Utterances{"_ m u n _ _ C a T _ ."})) << block;
  }
}

// Letters: 8-bit characters through the input map and their digraphs, upper
// case; 128 letters or more are refused with 0x70.
TEST(Letters, DigraphsAndUpperCase) {
  struct Case {
    intptr_t charset;
    std::string word;
    std::string utterance;
  };
  const Case cases[] = {
      {0, "b\x80o", "_ B C O _ ."},  // 0x80: '"' 'C' ('"' has no symbol)
      {2, "b\xC7o", "_ B C O _ ."},  // Latin-1 capital c cedilla is 0x80
      {1, "b\x82o", "_ B C O _ ."},  // Mac Roman 0x82 is 0x80
      {0,
       "xy"
       "\x8B",
       "_ X Y I _ ."},  // 0x8B: ':' 'i', upper-cased; ':' has no symbol
  };
  for (const Case &c : cases) {
    Rig rig;
    tts_ctrl(rig.ctx, CMD_CHARSET, c.charset);
    rig.feed(c.word + ".");
    ASSERT_EQ(rig.utterances.size(), 1u) << c.word;
    EXPECT_EQ(rig.utterances[0], c.utterance) << c.word;
  }
}

TEST(Letters, TooManyLettersAreRefused) {
  for (int32_t n : {63, 64}) {
    Rig rig;
    rig.feed(std::string(static_cast<size_t>(n), '\x80') + " sea.");  // two letters each
    EXPECT_EQ(rig.errors, n == 64 ? std::vector<int32_t>{TP_WORD_TOO_LONG} : std::vector<int32_t>{}) << n;
    ASSERT_EQ(rig.utterances.size(), 1u);
    EXPECT_EQ(rig.utterances[0].find("C") != std::string::npos, n == 63) << n;
  }
}

// The language library gets the symbol text of the word, separators
// included; its result replaces the letters before the letter rules run.
TEST(LanguageLibrary, ResultReplacesTheLetters) {
  RuleImageBuilder b = txt::language();
  b.sections[0] = txt::rewrite_section(b, "u", {"o"});
  Rig rig(b);
  const char *result = "ch u";
  rig.langlib = [&](const std::string &) { return result; };
  tts_ctrl(rig.ctx, CMD_OUTPUT_FLAGS, 8);
  rig.feed("bat moon zz.");
  EXPECT_EQ(rig.langlib_words, (std::vector<std::string>{" BAT ", " ZZ "}));  // not for the lexicon word
  EXPECT_EQ(rig.utterances, (Utterances{"_ ch _ o _ _ m u n _ _ ch _ o _ ."}));
  EXPECT_EQ(rig.phonemes, (std::vector<std::string>{"ch u", "ch u"}));  // output flag bit 3
}

// A null result leaves the letters to the letter rules (here: 'A' becomes 'a').
TEST(LanguageLibrary, NullResultKeepsTheLetters) {
  RuleImageBuilder b = txt::language();
  b.sections[0] = txt::rewrite_section(b, "A", {"a"});
  Rig rig(b);
  rig.langlib = [](const std::string &) -> const char * { return nullptr; };
  rig.feed("bat.");
  EXPECT_EQ(rig.langlib_words, (std::vector<std::string>{" BAT "}));
  EXPECT_EQ(rig.utterances, (Utterances{"_ B a T _ ."}));
  EXPECT_TRUE(rig.phonemes.empty());
}

// Word splitting with sections 3 and 4 present: what section 3 leaves in the
// word ('=' after a prefix, '-' before a suffix) splits it when the stem is
// in the core lexicon. Here the marks are letters of the word itself ('=' is
// a letter, and the 8-bit code 0x80 stands for '-'). A word that is not split
// goes to the letter rules (here: 'O' becomes 'o'); a split word does not.
TEST(WordSplit, PrefixStemSuffix) {
  RuleImageBuilder b = txt::language();
  b.sections[3] = txt::empty_section();
  b.sections[4] = txt::empty_section();
  b.sections[0] = txt::rewrite_section(b, "O", {"o"});
  b.extended = true;
  b.ext_codes_lo = b.class_codes;
  b.ext_codes_hi[0] = 1;  // 0x80 is a letter
  b.digraphs[0] = {'-', 0};
  struct Case {
    std::string word;
    std::string utterance;
  };
  const Case cases[] = {
      {"un=do", "_ U N = _ d u _ ."},  // prefix and stem
      {"do\x80"
       "ch",
       "_ d u _ - C H _ ."},  // stem and suffix
      {"un=do\x80"
       "ch",
       "_ a n d u _ - C H _ ."},  // the joined stem is a word
      {"re=do\x80"
       "ch",
       "_ R E = _ d u _ - C H _ ."},  // it is not: prefix, stem, suffix
      {"re=dx\x80"
       "ch",
       "_ R E = D X - C H _ ."},  // no stem: not split
      {"dog", "_ D o G _ ."},     // nothing to split
      {"do\x80"
       "c=h",
       "_ D o - C = H _ ."},  // a suffix mark before the prefix mark
  };
  for (const Case &c : cases) {
    Rig rig(b);
    rig.feed(c.word + ".");
    EXPECT_EQ(rig.utterances, (Utterances{c.utterance})) << c.word;
    EXPECT_TRUE(rig.errors.empty());
  }
}

// The split rules work on a copy of the letters: here section 3 marks a
// prefix after each N, and section 4 rewrites the mark. Without a split the
// word's own letters go on.
TEST(WordSplit, RulesMarkTheCopy) {
  RuleImageBuilder b = txt::language();
  b.sections[3] = txt::rewrite_section(b, "N", {"N", "="});
  b.sections[4] = txt::rewrite_section(b, "=", {"hy"});
  Rig rig(b);
  rig.feed("ondo anna.");
  EXPECT_EQ(rig.utterances, (Utterances{"_ O N hy _ d u _ _ A N N A _ ."}));
}

// A rule program error stops the word: it is reported, its elements go back
// to the pool, and the phrase goes on without it.
TEST(LetterRules, ProgramErrorDropsTheWord) {
  RuleImageBuilder b = txt::language();
  b.sections[1] = std::vector<uint16_t>{0, CW_RULE, 6, CW_DIV, 0, CW_END};
  Rig rig(b, 100);
  rig.feed("moon 12 sea.");
  EXPECT_EQ(rig.errors, (std::vector<int32_t>{0x30}));  // division by zero
  EXPECT_EQ(rig.utterances, (Utterances{"_ m u n _ _ s i _ ."}));
  EXPECT_EQ(tps_free_count(rig.ctx), 100);
}

}  // namespace
