// 8-bit letters on the whole text path: æ ø å stay the Danish vowels, ü
// reads as y (the core's own forms would make it å), accented loanwords
// find their lexicon entries.
#include <gtest/gtest.h>

#include "danish_text.h"
#include "tts.h"
#include "ttsrules.h"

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

// Spelling: every character that is not ignored has its key in the
// lexicon (letters by their names, æ ø å as [ \ ], the two-character forms
// of other 8-bit letters, symbols), and a capital is announced.
TEST(DanishCharacters, EveryCharacterSpellsThroughItsKey) {
  for (int c = 32; c < 256; ++c) {
    if (c >= 127 && c < 160) continue;  // no Latin-1 characters
    DanishText da(false);
    ASSERT_TRUE(da.ok());
    if (tts_class(da.context(), static_cast<uint8_t>(c)) & 0x0001) continue;  // ignored
    tts_ctrl(da.context(), CMD_MODE, 1);
    EXPECT_NE(da.Say(std::string(1, static_cast<char>(c))), "") << "character " << c;
  }
  DanishText da(false);
  ASSERT_TRUE(da.ok());
  tts_ctrl(da.context(), CMD_MODE, 3);
  EXPECT_EQ(da.Say("A"), "s d o : q r a :");
  EXPECT_EQ(da.Say("\xc6"), "s d o : q r eH :");
}
