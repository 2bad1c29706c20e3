// Text through the whole text path (bytes in, utterances out): cut phrases,
// spelled and phonetic pieces, failed word splits, long words for the
// language library, and a language whose letters include the hyphen. Every
// case is followed by more text, which must be spoken whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cwcodes.h"
#include "text_test_util.h"
#include "tpchar.h"
#include "tpelem.h"
#include "tpstr.h"

namespace {

using txt::Rig;
using Utterances = std::vector<std::string>;
using Errors = std::vector<int32_t>;

std::string repeat(const std::string &s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

size_t count(const std::string &s, const std::string &part) {
  size_t n = 0;
  for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

std::string joined(const Utterances &u) {
  std::string all;
  for (const std::string &s : u) all += s + " | ";
  return all;
}

const std::vector<uint16_t> kDivideByZero = {0, CW_RULE, 6, CW_DIV, 0, CW_END};

}  // namespace

// ---- Long phonetic text ---------------------------------------------------------

// Phonetic words separated by blanks are cut into phrases at the buffer's
// limit, as plain text is, and the text after them is never refused: the
// whole phonetic text is spoken, then the words after it, then the next text.
TEST(LongPhoneticText, IsCutIntoPhrasesAndTheRestIsSpoken) {
  struct Case {
    int16_t pool;
    intptr_t mode;
    std::string text;
    std::string next;
    size_t syllables;  // "a b" in all utterances
    Utterances last;   // the utterances of the words after it and of the next text
  };
  const Case cases[] = {
      {4000, 8, "#" + repeat("ab ", 300) + "#. moon.", "sea.", 300, {"_ m u n _ .", "_ s i _ ."}},
      {4000, 8, "#" + repeat("ab ", 600) + "#. moon.", "sea.", 600, {"_ m u n _ .", "_ s i _ ."}},
      // A pool too small for the phrase: each cut phrase is read again word by word.
      {600, 8, "#" + repeat("ab ", 300) + "#. moon.", "sea.", 300, {"_ m u n _ .", "_ s i _ ."}},
      // Word by word.
      {4000, 4, "#" + repeat("ab ", 300) + "#. moon.", "sea.", 300, {"_ m u n _ @.", "_ s i _ @."}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "pool " << c.pool << " mode " << c.mode << " " << c.text.size());
    Rig rig(txt::language(), c.pool);
    tts_ctrl(rig.ctx, CMD_MODE, c.mode);
    rig.feed(c.text);
    rig.feed(c.next);
    const std::string all = joined(rig.utterances);
    EXPECT_EQ(count(all, "a b"), c.syllables) << all.substr(all.size() > 200 ? all.size() - 200 : 0);
    ASSERT_GE(rig.utterances.size(), c.last.size() + 1);
    EXPECT_EQ(Utterances(rig.utterances.end() - static_cast<ptrdiff_t>(c.last.size()), rig.utterances.end()), c.last);
    EXPECT_EQ(rig.errors, Errors{});
    tts_ctrl(rig.ctx, CMD_RESET, 1);
    EXPECT_EQ(tps_free_count(rig.ctx), c.pool);
  }
}

// ---- Long spelled phonetic text ---------------------------------------------------

// A phonetic piece too long to be a word is spelled up to the closing
// escape character. A cut at the buffer's limit, or a terminator, ends the
// phrase and the scanner stays in spelled phonetic input, so the closing
// escape closes it and the text after it is read as text.
TEST(LongSpelledPhoneticText, StaysPhoneticAfterTheCut) {
  struct Case {
    int16_t pool;
    intptr_t mode;
    std::string text;  // then "note."
    size_t letters;    // spelled b's
    Utterances last;
  };
  const std::string words = "# moon sea.";
  const Case cases[] = {
      {4000, 8, "#" + repeat("b", 1000) + words, 1000, {"_ n o t _ ."}},
      {4000, 8, "#" + repeat("b", 700) + words, 700, {"_ n o t _ ."}},
      {4000, 8, "#" + repeat("b", 2000) + words, 2000, {"_ n o t _ ."}},
      {600, 8, "#" + repeat("b", 1000) + words, 1000, {"_ n o t _ ."}},
      {4000, 4, "#" + repeat("b", 1000) + words, 1000, {"_ m u n _ @.", "_ s i _ @.", "_ n o t _ @."}},
      // A terminator inside the spelled text.
      {4000, 8, "#" + repeat("b", 90) + ". bb" + words, 92, {"_ b _ _ b _ _ e s _ _ m u n _ _ s i _ .", "_ n o t _ ."}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "pool " << c.pool << " mode " << c.mode << " letters " << c.letters);
    Rig rig(txt::language(), c.pool);
    tts_ctrl(rig.ctx, CMD_MODE, c.mode);
    rig.feed(c.text);
    rig.feed("note.");
    const std::string all = joined(rig.utterances);
    const std::string end = all.substr(all.size() > 200 ? all.size() - 200 : 0);
    EXPECT_EQ(count(all, "b"), c.letters) << end;
    EXPECT_EQ(count(all, "m u n"), 1u) << end;
    EXPECT_EQ(count(all, "s i"), 1u) << end;
    EXPECT_EQ(count(all, "e s"), 2u) << end;  // the escape characters are spelled
    ASSERT_GE(rig.utterances.size(), c.last.size());
    EXPECT_EQ(Utterances(rig.utterances.end() - static_cast<ptrdiff_t>(c.last.size()), rig.utterances.end()), c.last);
    EXPECT_EQ(rig.errors, Errors{});
  }
}

// ---- Word splitting that fails --------------------------------------------------

namespace {

struct SplitCase {
  const char *name;
  int16_t pool;
  std::function<void(RuleImageBuilder &)> rules;
  std::string text;
  Utterances utterances;  // of the text and of " sea." after it
  Errors errors;
  size_t words;  // word callbacks
};

void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }

class FailedSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(FailedSplit, LeavesNothingBehind) {
  const SplitCase &c = GetParam();
  RuleImageBuilder b = txt::language();
  b.sections[3] = txt::empty_section();
  b.sections[4] = txt::empty_section();
  b.sections[0] = txt::rewrite_section(b, "A", {"a"});  // shows that the letter rules ran
  c.rules(b);
  Rig rig(b, c.pool);
  rig.feed(c.text);
  rig.feed(" sea.");
  EXPECT_EQ(rig.utterances, c.utterances);
  EXPECT_EQ(rig.errors, c.errors);
  EXPECT_EQ(rig.word_lengths.size(), c.words);
  tts_ctrl(rig.ctx, CMD_RESET, 1);
  EXPECT_EQ(tps_free_count(rig.ctx), c.pool);
}

const SplitCase kSplitCases[] = {
    // Section 3 runs out twice (the second time alone): the word is spelled,
    // and the phrase is read again word by word; no letter is left pending.
    {"PoolRunsOutTwice",
     16,
     [](RuleImageBuilder &b) { b.sections[3] = txt::rewrite_section(b, "Z", std::vector<std::string>(20, "z")); },
     "moon za.",
     {"_ m u n _ @.", "_ z _ @.", "_ a _ @.", "_ s i _ ."},
     {},
     5},
    // Section 3 runs out once: the earlier words are given up, the word is
    // split alone, and the phrase is read again word by word.
    {"PoolRunsOutOnce",
     20,
     [](RuleImageBuilder &b) { b.sections[3] = txt::rewrite_section(b, "Z", std::vector<std::string>(6, "z")); },
     "moon sea za.",
     {"_ m u n _ @.", "_ s i _ @.", "_ Z a _ @.", "_ s i _ ."},
     {},
     7},
    // The copy for the split rules does not fit: the same recovery.
    {"CopyDoesNotFit", 12, [](RuleImageBuilder &) {}, "moon ab.", {"_ m u n _ @.", "_ a B _ @.", "_ s i _ ."}, {}, 5},
    // An error in the split rules is reported, and the word goes to the
    // letter rules as if it were not split.
    {"SplitRulesFail",
     100,
     [](RuleImageBuilder &b) { b.sections[3] = kDivideByZero; },
     "moon bat sea.",
     {"_ m u n _ _ B a T _ _ s i _ .", "_ s i _ ."},
     {0x30},
     4},
    // The same for an error in the rules after a split.
    {"RulesAfterTheSplitFail",
     100,
     [](RuleImageBuilder &b) { b.sections[4] = kDivideByZero; },
     "moon un=do.",
     {"_ m u n _ _ U N = D O _ .", "_ s i _ ."},
     {0x30},
     3},
};

INSTANTIATE_TEST_SUITE_P(WordSplit, FailedSplit, ::testing::ValuesIn(kSplitCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

// ---- Empty phonetic words ---------------------------------------------------------

// Two delimiters in a row inside phonetic text hold no word: nothing is
// converted and no word is reported, as for two blanks in plain text.
TEST(PhoneticText, EmptyWordsAreNoWords) {
  struct Case {
    std::string text;
    Utterances utterances;  // with " sea." after it
    size_t words;
  };
  const Case cases[] = {
      {"#a  b#.", {"_ a _ _ b _ .", "_ s i _ ."}, 3},
      {"##.", {".", "_ s i _ ."}, 1},
      {"#a. b#.", {"_ a _ .", "_ b _ .", "_ s i _ ."}, 3},
      {"# a #.", {"_ a _ .", "_ s i _ ."}, 2},
  };
  for (const Case &c : cases) {
    Rig rig;
    rig.feed(c.text);
    rig.feed(" sea.");
    EXPECT_EQ(rig.utterances, c.utterances) << c.text;
    EXPECT_EQ(rig.word_lengths.size(), c.words) << c.text;
    EXPECT_EQ(rig.errors, Errors{}) << c.text;
  }
}

// ---- Spell-all mode -----------------------------------------------------------------

// Phrase collection is on while a character is spoken, and off afterwards.
TEST(SpellAll, PhraseCollectionEndsWithTheCharacter) {
  for (intptr_t mode : {1, 0x11, 0x03}) {
    Rig rig;
    tts_ctrl(rig.ctx, CMD_MODE, mode);
    const intptr_t before = tts_ctrl(rig.ctx, CMD_MODE, -1);
    rig.feed("a");
    EXPECT_EQ(tts_ctrl(rig.ctx, CMD_MODE, -1), before & ~8) << mode;
    rig.feed("b");
    EXPECT_EQ(rig.utterances.size(), 2u) << mode;
  }
}

// ---- The language library --------------------------------------------------------

// The library gets the symbol text of a word only when it fits the library's
// 44 characters; a longer word goes to the letter rules whole.
TEST(LanguageLibrary, OnlyWordsThatFit) {
  for (size_t letters : {size_t{42}, size_t{43}, size_t{50}, size_t{85}}) {
    Rig rig(txt::language(), 1000);
    rig.langlib = [](const std::string &) { return "ch u"; };
    rig.feed(repeat("z", letters) + " sea.");
    if (letters <= 42) {
      EXPECT_EQ(rig.langlib_words, (std::vector<std::string>{" " + repeat("Z", letters) + " "}));
      EXPECT_EQ(rig.utterances, (Utterances{"_ ch _ u _ _ s i _ ."}));
    } else {
      EXPECT_TRUE(rig.langlib_words.empty()) << letters;
      EXPECT_EQ(rig.utterances, (Utterances{"_ " + repeat("Z ", letters) + "_ _ s i _ ."})) << letters;
    }
    EXPECT_EQ(rig.errors, Errors{});
  }
}

// ---- A language whose letters include the hyphen ------------------------------------

// Every scanner state reads on: a hyphen that begins a word is one of its
// letters. Through the compiled fixture language with '-' a letter.
TEST(HyphenLetter, EveryTextIsReadThrough) {
  struct Case {
    std::string text;
    Utterances utterances;  // with " sea." after it
  };
  // The fixture has no sound for '-' or for "hy" (a hyphen inside a word),
  // nor a letter rule for X; its section 5 leaves one separator between words.
  const Case cases[] = {
      {"x-3.", {"_ t i _ .", "_ s i _ ."}},
      {"-.", {"_ .", "_ s i _ ."}},
      {"- moon.", {"_ m u n _ .", "_ s i _ ."}},
      {"moon-sea.", {"_ m u n _ s i _ .", "_ s i _ ."}},
      {"moon--sea.", {"_ m u n _ s e a _ .", "_ s i _ ."}},  // "-sea" is a word of letters
      {"moon- 3-.", {"_ m u n _ t i _ .", "_ s i _ ."}},
  };
  for (const Case &c : cases) {
    Rig rig(txt::fixture_image_hyphen_letter());
    rig.feed(c.text);
    rig.feed(" sea.");
    EXPECT_EQ(rig.utterances, c.utterances) << c.text;
    EXPECT_EQ(rig.errors, Errors{}) << c.text;
  }
}

// ---- Word ends in word-by-word speech ------------------------------------------------

// Word by word while the phrase is collected too (mode 0x0C): when the phrase
// rules run out on the word's copy, the earlier words are given up and the
// word itself is spoken, with its end marker like every other word; at the
// phrase end the phrase is read again word by word.
TEST(WordByWord, PhraseRulesRunOutOnTheCopy) {
  struct Case {
    int16_t pool;
    Utterances utterances;  // of "moon sea note." and " do."
  };
  const std::string m8 = " @. @. @. @. @. @. @. @.";  // section 2 makes "@." eight
  const Case cases[] = {
      {30,
       {"_ m u n _" + m8, "_ s i _" + m8, "_ n o t _" + m8, "_ m u n _ _ s i _ _ n o t _ .", "_ d u _" + m8,
        "_ d u _ ."}},
      // The rules run out for "sea": it is spoken alone, and the phrase read again.
      {20,
       {"_ m u n _" + m8, "_ s i _" + m8, "_ m u n _" + m8, "_ s i _" + m8, "_ n o t _" + m8, "_ d u _" + m8,
        "_ d u _ ."}},
      // They run out for the first word already.
      {14, {"_ m u n _" + m8, "_ m u n _" + m8, "_ s i _" + m8, "_ n o t _" + m8, "_ d u _" + m8, "_ d u _" + m8}},
  };
  RuleImageBuilder b = txt::language();
  b.sections[2] = txt::rewrite_section(b, "@.", std::vector<std::string>(8, "@."));
  for (const Case &c : cases) {
    Rig rig(b, c.pool);
    tts_ctrl(rig.ctx, CMD_MODE, 0x0C);
    rig.feed("moon sea note.");
    rig.feed(" do.");
    EXPECT_EQ(rig.utterances, c.utterances) << c.pool;
    EXPECT_EQ(rig.errors, Errors{}) << c.pool;
    EXPECT_EQ(tps_free_count(rig.ctx), c.pool);
  }
}

// The same when the word's copy did not fit (the phrase gave up its earlier
// words) and then section 5 runs out on the word alone: the phrase is read
// again word by word at once, and no word of it is skipped for the earlier
// overflow. Here section 5 makes each s twelve, so the s of "sea" can never
// be spoken (reported) and the rest of the word is spelled; the next phrase
// is spoken whole, word and phrase.
TEST(WordByWord, RulesBeforeThePhraseRulesRunOutOnTheWordAlone) {
  RuleImageBuilder b = txt::language();
  b.sections[5] = txt::rewrite_section(b, "s", std::vector<std::string>(12, "s"));
  for (int16_t pool : {int16_t{12}, int16_t{13}}) {
    Rig rig(b, pool);
    tts_ctrl(rig.ctx, CMD_MODE, 0x0C);
    rig.feed("moon sea.");
    rig.feed(" do.");
    EXPECT_EQ(rig.utterances,
              (Utterances{"_ m u n _ @.", "_ m u n _ @.", "_ e _ @.", "_ a _ @.", "_ d u _ @.", "_ d u _ ."}))
        << pool;
    EXPECT_EQ(rig.errors, Errors{TP_POOL_EMPTY}) << pool;
    EXPECT_EQ(tps_free_count(rig.ctx), pool);
  }
}

// Transcription only, word by word: a word's symbols go to the phoneme
// callback and the text read so far is let go, but not the unread text (here
// the rest of a lookup replacement).
TEST(Transcription, WordByWordKeepsTheUnreadText) {
  Rig rig;
  tts_ctrl(rig.ctx, CMD_MODE, 4);
  tts_ctrl(rig.ctx, CMD_OUTPUT_FLAGS, 4);
  rig.lookup = [](const std::string &word, const char **r) -> int16_t {
    *r = "sea note";
    return word == "moon" ? 1 : 0;
  };
  rig.feed("moon. do.");
  std::string all;
  for (const std::string &p : rig.phonemes) all += p == " " ? "_" : p;
  EXPECT_EQ(all, "_si_@._not_@._du_@.");
  EXPECT_TRUE(rig.utterances.empty());
  EXPECT_EQ(rig.errors, Errors{});
}
