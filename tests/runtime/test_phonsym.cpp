// Reading the phonetic symbol file and looking symbols up.
#include <cstring>

#include "phonsym.h"
#include "test_modes_fixture.h"

namespace {

using namespace modes_test;

class PhonSym : public ModesTest {
 protected:
  // Loads the text as a symbol file; the result of the load.
  BOOL LoadText(const std::string& text) {
    const std::string path = Path("symbols.txt");
    WriteText(path, text);
    return symbols_.Load(path.c_str());
  }
  std::string LookupOf(const char* symbol) {
    char out[CTTSPhonSymResource::kLookupBuffer];
    std::memset(out, '#', sizeof out);
    if (!symbols_.Lookup(symbol, out)) return "(none)";
    return out;
  }
  CTTSPhonSymResource symbols_;
};

TEST_F(PhonSym, LinesGiveSymbolsAndTheirGraphicCharacters) {
  const std::string longText(300, 'x');
  ASSERT_TRUE(
      LoadText("a:  a a\n"
               "a: b\n"
               "   E\tindented \x01text\r\n"
               "\t \n"
               "\n"
               "lonely\n"
               "A upper\n"
               "L " +
               longText +
               "\n"
               "ch t\x80"
               "ch\x7F!\n"
               "last no-newline"));
  EXPECT_EQ(LookupOf("a:"), "b") << "a later line replaces the text";
  EXPECT_EQ(LookupOf("E"), "indentedtext") << "blanks and controls inside the text vanish";
  EXPECT_EQ(LookupOf("lonely"), "(none)") << "a symbol without a separator adds nothing";
  EXPECT_EQ(LookupOf("A"), "upper");
  EXPECT_EQ(LookupOf("a"), "(none)") << "symbols are case-sensitive";
  EXPECT_EQ(LookupOf("L"), std::string(254, 'x')) << "the separator counts among the first 255 characters";
  EXPECT_EQ(LookupOf("ch"), "tch!") << "only 7-bit graphic characters";
  EXPECT_EQ(LookupOf("last"), "no-newline");
  EXPECT_EQ(LookupOf(""), "(none)");
  EXPECT_EQ(symbols_.GetMap().Count(), 6);
  EXPECT_EQ(std::string(symbols_.GetName()), Path("symbols.txt"));
}

TEST_F(PhonSym, TheFirstLineAloneKeepsItsText) {
  ASSERT_TRUE(LoadText("a:  a a\n"));
  EXPECT_EQ(LookupOf("a:"), "aa");
}

TEST_F(PhonSym, ALoadReplacesTheSymbolsAndAMissingFileFails) {
  ASSERT_TRUE(LoadText("x one\ny two\n"));
  ASSERT_TRUE(LoadText("y three\n"));
  EXPECT_EQ(LookupOf("x"), "(none)");
  EXPECT_EQ(LookupOf("y"), "three");
  EXPECT_FALSE(symbols_.Load(Path("missing.txt").c_str()));
  EXPECT_EQ(symbols_.Load(nullptr), 0);
  EXPECT_EQ(LookupOf("y"), "(none)") << "the map is emptied first";
}

TEST_F(PhonSym, AnEmptyMapFindsNothingAndLeavesTheBuffer) {
  ASSERT_TRUE(LoadText(""));
  char out[CTTSPhonSymResource::kLookupBuffer] = "kept";
  EXPECT_FALSE(symbols_.Lookup("a", out));
  EXPECT_STREQ(out, "kept");
  ASSERT_TRUE(LoadText("a b\n"));
  symbols_.FreeData();
  EXPECT_FALSE(symbols_.Lookup("a", out));
  EXPECT_STREQ(out, "kept");
}

}  // namespace
