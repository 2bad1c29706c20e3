// The rule sections of the voice on their own, from the language's table
// tests/rules.txt:
//   letters | WORD | spoken           section 0 over a word no dictionary
//                                     holds; `letters-share | x`: at least
//                                     this share must come out right
//   rules | section | input | spoken  section run over the input's
//                                     characters; exactly this result
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tables.h"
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

}  // namespace
