// The dictionary pruner: reading the dictionary, the words that sources
// define, and which entries it keeps.
#include <gtest/gtest.h>

#include "lexprune.h"

namespace lp = prl::lexprune;

TEST(Lexprune, ReadsDictionaryAndRefusesBadLines) {
  std::vector<lp::Entry> dict;
  std::string error;
  // The input mixes a CR LF ending, a blank line and a plain LF; the blank line must yield no
  // entry.
  ASSERT_TRUE(lp::parse_dictionary("CAT\tk ae t\r\n\nDON'T\td ow n t\n", dict, error));
  ASSERT_EQ(dict.size(), 2u);
  EXPECT_EQ(dict[1].word, "DON'T");
  EXPECT_EQ(dict[1].symbols, "d ow n t");
  // In turn: a lower-case word, a space in place of the tab, no symbols, and no word.
  for (const char *bad : {"cat\tk ae t\n", "CAT k ae t\n", "CAT\t\n", "\tk\n"}) {
    std::vector<lp::Entry> d;
    EXPECT_FALSE(lp::parse_dictionary(bad, d, error)) << bad;
    EXPECT_NE(error.find("line 1"), std::string::npos);
  }
}

TEST(Lexprune, KeepsWhatTheRulesGetWrongAndNothingDefinedElsewhere) {
  std::set<std::string> defined;
  // Indented definitions count and \" is unescaped to a quote; a comment line and the longer
  // keyword "wordy" define nothing.
  lp::collect_words("word THE dH ax\n  word \"\\\"A\" ey\n# word NOT x\nwordy X\n", defined);
  EXPECT_EQ(defined, (std::set<std::string>{"THE", "\"A"}));

  std::vector<lp::Entry> dict = {{"THE", "dH ah"}, {"CAT", "k ae t"}, {"DOG", "d ao g"}};
  // For CAT the rules give "kaet", which equals the entry with its spaces removed, so it counts as
  // matched and is dropped. DOG gets "x" and stays. THE is defined elsewhere and isn't even
  // considered, hence 2.
  auto rules = [](const std::string &w) { return w == "CAT" ? std::string("kaet") : std::string("x"); };
  auto r = lp::prune(dict, defined, rules);
  EXPECT_EQ(r.considered, 2u);
  EXPECT_EQ(r.matched, 1u);
  EXPECT_EQ(r.source, "word \"DOG\" d ao g\n");
  // Without rules every word not defined elsewhere is kept.
  EXPECT_EQ(lp::prune(dict, defined, nullptr).source, "word \"CAT\" k ae t\nword \"DOG\" d ao g\n");
}
