// The rule sections of the voice on their own, from the language's table
// tests/rules.txt:
//   letters | WORD | spoken           section 0 over a word no dictionary
//                                     holds; `letters-share | x`: at least
//                                     this share must come out right
//   rules | section | input | spoken  section run over the input's
//                                     characters; exactly this result
//   dictionary | file | step | source...
//        every step-th word of the pronouncing dictionary `file` (WORD, a
//        tab, its symbols) is said exactly as listed: from the core lexicon
//        when it holds the word, else by the letter rules; words that the
//        hand-written sources define (`word` lines) are left out
//   letters-vowel | file | step | vowel...
//        every step-th word of `file`, through section 0 alone, comes out
//        without an error and with at least one of the vowels
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tables.h"
#include "tpstr.h"
#include "voice.h"

namespace {

using namespace voice_tables;

TEST(VoiceRules, WordsOutsideTheDictionaryMostlyRight) {
  auto cases = rows("rules", "letters");
  if (cases.empty()) GTEST_SKIP() << "no letters rows";
  auto share = rows("rules", "letters-share");
  ASSERT_EQ(share.size(), 1u) << "one letters-share row";
  Voice v;
  ASSERT_TRUE(v.ok());
  int right = 0, total = 0;
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 2u);
    std::string got = v.apply(0, c[0]);
    ++total;
    if (got == c[1])
      ++right;
    else
      std::printf("  %s: %s (expected %s)\n", c[0].c_str(), got.c_str(), c[1].c_str());
  }
  // Letter-to-sound rules are not exact; most of these must come out right.
  EXPECT_GE(right, number(share[0][0]) * total) << right << " of " << total;
}

TEST(VoiceRules, SectionsGiveTheirTranscriptions) {
  auto cases = rows("rules", "rules");
  if (cases.empty()) GTEST_SKIP() << "no rules rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(v.apply(static_cast<int32_t>(number(c[0])), c[1]), c[2]) << "section " << c[0] << ": " << c[1];
  }
}

std::string joined(const std::string &symbols) {
  std::string out;
  for (char c : symbols)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

TEST(VoiceRules, DictionaryWordsKeepTheirPronunciation) {
  auto cases = rows("rules", "dictionary");
  if (cases.empty()) GTEST_SKIP() << "no dictionary rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_GE(c.size(), 2u) << "dictionary | file | step | source...";
    std::set<std::string> hand;
    for (size_t i = 2; i < c.size(); ++i) {
      std::ifstream src(std::string(language_dir()) + "/" + c[i]);
      ASSERT_TRUE(src) << c[i];
      for (std::string line; std::getline(src, line);) {
        std::istringstream in(line);
        std::string kw, word;
        if (in >> kw >> word && kw == "word") hand.insert(word);
      }
    }
    std::ifstream dict(std::string(language_dir()) + "/" + c[0]);
    ASSERT_TRUE(dict) << c[0];
    const auto step = static_cast<size_t>(number(c[1]));
    ASSERT_GT(step, 0u);
    size_t n = 0, checked = 0, wrong = 0;
    for (std::string line; std::getline(dict, line); ++n) {
      if (n % step) continue;
      const size_t tab = line.find('\t');
      ASSERT_NE(tab, std::string::npos) << line;
      const std::string word = line.substr(0, tab), want = joined(line.substr(tab + 1));
      if (hand.count(word)) continue;
      const char *t = lex_find(v.text(), word.c_str());
      const std::string got = t ? std::string(t, static_cast<size_t>(lex_length(t))) : joined(v.apply(0, word));
      ++checked;
      if (got != want && ++wrong <= 10) ADD_FAILURE() << word << ": " << got << " (listed " << want << ")";
    }
    EXPECT_GT(checked, 100u);
    EXPECT_EQ(wrong, 0u) << wrong << " of " << checked << " words";
  }
}

TEST(VoiceRules, LetterRulesGiveEveryWordAVowel) {
  auto cases = rows("rules", "letters-vowel");
  if (cases.empty()) GTEST_SKIP() << "no letters-vowel rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_GE(c.size(), 3u) << "letters-vowel | file | step | vowel...";
    std::set<std::string> vowels;
    for (size_t i = 2; i < c.size(); ++i) {
      std::istringstream in(c[i]);
      for (std::string s; in >> s;) vowels.insert(s);
    }
    std::ifstream dict(std::string(language_dir()) + "/" + c[0]);
    ASSERT_TRUE(dict) << c[0];
    const auto step = static_cast<size_t>(number(c[1]));
    ASSERT_GT(step, 0u);
    size_t n = 0, wrong = 0;
    for (std::string line; std::getline(dict, line); ++n) {
      if (n % step) continue;
      const std::string word = line.substr(0, line.find('\t'));
      const std::string got = v.apply(0, word);
      std::istringstream in(got);
      bool vowel = false;
      for (std::string s; !vowel && in >> s;) vowel = vowels.count(s) > 0;
      if ((!vowel || got.rfind("error", 0) == 0) && ++wrong <= 10) ADD_FAILURE() << word << ": [" << got << "]";
    }
    EXPECT_EQ(wrong, 0u) << wrong << " words without a vowel";
  }
}

}  // namespace
