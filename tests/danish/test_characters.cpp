// 8-bit letters on the whole text path: æ ø å stay the Danish vowels, ü
// reads as y (the core's own forms would make it å), accented loanwords
// find their lexicon entries.
#include <gtest/gtest.h>

#include "danish_text.h"

namespace {

using danish::DanishText;

TEST(DanishCharacters, UmlautUReadsAsYAndTheDanishVowelsStay) {
  DanishText da(false);
  ASSERT_TRUE(da.ok());
  EXPECT_EQ(da.Say("M\xfcller"), da.Say("Myller"));
  EXPECT_EQ(da.Say("M\xdcLLER"), da.Say("MYLLER"));
  EXPECT_NE(da.Say("M\xfcller"), da.Say("M\xe5ller"));
  // hær, søn, så; sø (Latin-1 and their capitals)
  EXPECT_EQ(da.Say("h\xe6r s\xf8n s\xe5"), da.Say("H\xc6R S\xd8N S\xc5"));
  EXPECT_EQ(da.Say("s\xe5"), "s aH");
  EXPECT_EQ(da.Say("s\xf8"), "s oE : q");
}

TEST(DanishCharacters, AccentedLoanwordsAreLexiconWords) {
  DanishText da(true);
  ASSERT_TRUE(da.ok());
  EXPECT_EQ(da.Say("caf\xe9"), "k a f e :");
  EXPECT_EQ(da.Say("id\xe9"), "i d e :");
  EXPECT_EQ(da.Say("all\xe9"), "a l e :");
}

}  // namespace
