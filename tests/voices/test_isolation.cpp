// Voices in one process share nothing: a voice made after another has
// spoken (and after that one is gone) speaks a phrase to the same samples
// as the first voice did, so no test's result depends on the tests run
// before it in the same program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables.h"
#include "voice.h"

namespace {

using namespace voice_tables;

TEST(VoiceIsolation, ALaterVoiceSpeaksAsTheFirstDid) {
  auto accents = rows("prosody", "accents");
  if (accents.empty()) GTEST_SKIP() << "no accents rows";
  ASSERT_EQ(accents[0].size(), 2u) << "accents | words | end";
  const std::string &words = accents[0][0], &end = accents[0][1];
  std::vector<int16_t> first;
  {
    Voice v;
    ASSERT_TRUE(v.ok());
    first = v.speak_phrase(words, end);
    ASSERT_FALSE(first.empty());
    // More speech, so that a state left behind would differ from a new one's.
    for (const auto &row : rows("prosody", "comma"))
      if (row.size() == 2u) v.speak_phrase(row[0], row[1]);
    v.speak_phrase(words, end);
  }
  Voice later;
  ASSERT_TRUE(later.ok());
  EXPECT_EQ(later.speak_phrase(words, end), first);
}

}  // namespace
