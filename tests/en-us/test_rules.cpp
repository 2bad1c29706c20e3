// The rule sections of the voice on their own: letters to sounds for words
// no dictionary holds, digit strings to number words.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "voice.h"

namespace {

struct Case {
  const char *text;
  const char *spoken;
};

// Made-up words (none is in the dictionary) as an English speaker would
// read them.
const Case kNewWords[] = {
    {"BLIMPS", "b l ih m p s"},
    {"SNORP", "s n ao r p"},
    {"FLANTING", "f l ae n t ih nG"},
    {"GRUNTED", "g r ah n t ih d"},
    {"CHESKET", "ch eh s k ax t"},
    {"SHRAVE", "sH r ey v"},
    {"THRIPPED", "tH r ih p t"},
    {"PHOLM", "f aa l m"},
    {"WHIBBLE", "w ih b ax l"},
    {"QUANDLE", "k w ae n d ax l"},
    {"STROKELY", "s t r ow k l iy"},
    {"DRAITS", "d r ey t s"},
    {"PLOOM", "p l uw m"},
    {"FRIGHTS", "f r ay t s"},
    {"KNIBS", "n ih b z"},
    {"CRENDATION", "k r eh n d ey sH ax n"},
    {"SMEAP", "s m iy p"},
    {"GLOINT", "g l oy n t"},
    {"BRUSHY", "b r ah sH iy"},
    {"MOOKS", "m uh k s"},
    {"TRAWLEN", "t r ao l ax n"},
    {"VEMPLE", "v eh m p ax l"},
    {"ZINDER", "z ih n d er"},
    {"JOTTLE", "jh aa t ax l"},
};

TEST(EnUsRules, WordsOutsideTheDictionaryMostlyRight) {
  Voice v;
  ASSERT_TRUE(v.ok());
  int right = 0, total = 0;
  for (const auto &c : kNewWords) {
    std::string got = v.apply(0, c.text);
    ++total;
    if (got == c.spoken)
      ++right;
    else
      std::printf("  %s: %s (expected %s)\n", c.text, got.c_str(), c.spoken);
  }
  // Letter-to-sound rules are not exact; most of these must come out right.
  EXPECT_GE(right * 4, total * 3) << right << " of " << total;
}

const Case kNumbers[] = {
    {"0", "z iy r ow"},
    {"7", "s eh v ax n"},
    {"13", "tH er t iy n"},
    {"20", "t w eh n t iy"},
    {"42", "f ao r t iy t uw"},
    {"100", "w ah n h ah n d r ax d"},
    {"105", "w ah n h ah n d r ax d f ay v"},
    {"999", "n ay n h ah n d r ax d n ay n t iy n ay n"},
    {"1000", "w ah n tH aw z ax n d"},
    {"1,234", "w ah n tH aw z ax n d t uw h ah n d r ax d tH er d iy f ao r"},
    {"1000000", "w ah n m ih l y ax n"},
    {"1,000,005", "w ah n m ih l y ax n f ay v"},
    {"999999999",
     "n ay n h ah n d r ax d n ay n t iy n ay n m ih l y ax n n ay n h ah n d r ax d "
     "n ay n t iy n ay n tH aw z ax n d n ay n h ah n d r ax d n ay n t iy n ay n"},
    {"2000000000", "t uw b ih l y ax n"},
    {"3.14", "tH r iy p oy n t w ah n f ao r"},
    {"007", "z iy r ow z iy r ow s eh v ax n"},
    {"$5", "f ay v d aa l er z"},
    {"$1", "w ah n d aa l er"},
    {"$1.01", "w ah n d aa l er ax n d w ah n s eh n t"},
    {"$12.05", "t w eh l v d aa l er z ax n d f ay v s eh n t s"},
    {"50%", "f ih f t iy p er s eh n t"},
    {"10:30", "t eh n tH er d iy"},
    {"10:05", "t eh n ow f ay v"},
    {"3-5", "tH r iy t uw f ay v"},
    {"-4", "m ay n ax s f ao r"},
    {"5,", "f ay v ,"},
    {"hy", ""},  // a hyphen inside a word
};

TEST(EnUsRules, NumbersAndSymbols) {
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : kNumbers) EXPECT_EQ(v.apply(1, c.text), c.spoken) << c.text;
}

// Ordinals: the ending st, nd, rd, th after a number (the core lexicon
// makes it the ordinal mark "#o") gives the number its ordinal form.
TEST(EnUsRules, Ordinals) {
  Voice v;
  ASSERT_TRUE(v.ok());
  const Case cases[] = {
      {"w ah n", "f er s t"},          {"t uw", "s eh k ax n d"},
      {"tH r iy", "tH er d"},          {"f ay v", "f ih f tH"},
      {"t w eh l v", "t w eh l f tH"}, {"t w eh n t iy", "t w eh n t iy ax tH"},
      {"s ih k s", "s ih k s tH"},     {"h ah n d r ax d", "h ah n d r ax d tH"},
  };
  for (const auto &c : cases) {
    std::string number;
    for (char ch : std::string(c.text))
      if (ch != ' ') number += ch;
    std::string phrase = number + " #o";
    // The phrase as the core collects it: each word between separators.
    EXPECT_EQ(v.apply(5, phrase), c.spoken) << c.text;
  }
}

}  // namespace
