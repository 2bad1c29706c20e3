// Mode identifier text, the stored ModeID, the Find criteria and text for
// the engine.
#include <gtest/gtest.h>

#include <cstring>

#include "apps_fixture.h"
#include "common/enginetext.h"
#include "common/modeid.h"

namespace {

// The 38 characters are 32 hex digits, 4 hyphens and 2 braces. The fourth group is the first two
// bytes of the GUID's last field and the fifth group is the other six.
TEST(ModeIdText, FormatsLowerCase38Characters) {
  const GUID id{0xABCDEF01, 0x2345, 0x6789, {0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89}};
  EXPECT_EQ(ModeIdFormat(id), "{abcdef01-2345-6789-abcd-ef0123456789}");
  // Zeros are padded to the full width of each field, so even an empty GUID has the length that
  // ModeIdParse requires.
  EXPECT_EQ(ModeIdFormat(GUID{}), "{00000000-0000-0000-0000-000000000000}");
}

TEST(ModeIdText, ParsesFixedPositionsLeniently) {
  struct Case {
    const char* text;
    bool ok;
    GUID id;
  };
  const GUID sample{0xABCDEF01, 0x2345, 0x6789, {0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89}};
  // One brace and 37 dashes make 38 characters, so this text passes the length test with no digit
  // in any field. It is a named string because the table keeps only its c_str() pointer, which
  // must stay valid through the loop.
  const std::string dashes = "{" + std::string(37, '-');
  // In the fourth case "1234zzzz" reads as 0x1234. "zz00" reads as 0, because parsing stops at the
  // first z and does not resume at the digits behind it.
  const Case cases[] = {
      {"{abcdef01-2345-6789-abcd-ef0123456789}", true, sample},
      {"{ABCDEF01-2345-6789-ABCD-EF0123456789}", true, sample},
      // Separators are not looked at.
      {"xabcdef01x2345x6789xabcdxef0123456789x", true, sample},
      // A field stops at its first non-digit; no digits read 0.
      {"{1234zzzz-zz00-6789-abcd-ef0123456789}",
       true,
       {0x1234, 0, 0x6789, {0xAB, 0xCD, 0xEF, 1, 0x23, 0x45, 0x67, 0x89}}},
      {dashes.c_str(), true, GUID{}},
      {"{abcdef01-2345-6789-abcd-ef012345678}", false, {}},    // 37
      {"{abcdef01-2345-6789-abcd-ef01234567890}", false, {}},  // 39
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A value that differs from every expected id, so a refused parse that still wrote to its
    // output would be noticed.
    const GUID before{1, 2, 3, {4}};
    GUID id = before;
    // Checks the table itself: a text is accepted exactly when it has 38 characters, whatever
    // those characters are.
    ASSERT_EQ(std::strlen(c.text) == 38, c.ok);
    EXPECT_EQ(ModeIdParse(c.text, &id), c.ok);
    EXPECT_TRUE(id == (c.ok ? c.id : before));
  }
}

class StoredModeId : public AppsTest {};

TEST_F(StoredModeId, RoundTripsThroughTheUserStore) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kDemoKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
  const GUID id = FakeMode("m2", 2).gModeID;
  ASSERT_EQ(ModeIdWrite(key, id), ERROR_SUCCESS);
  RegCloseKey(key);
  DWORD size = 0;
  EXPECT_EQ(GetValue(kDemoKey, "ModeID", &size), ModeIdFormat(id));
  // The stored size covers the 38 characters alone and counts no terminator, yet ModeIdReadKey
  // below must still return the complete text.
  EXPECT_EQ(size, 38u);
  EXPECT_EQ(ModeIdReadKey(kDemoKey), ModeIdFormat(id));
}

// A stored text is returned whole or not at all. With its terminator it may take up to 64 bytes,
// so 63 characters are read and 64 give an empty string instead of a shortened one.
TEST_F(StoredModeId, ValueThatDoesNotFitReadsEmpty) {
  const struct {
    std::string stored;
    std::string read;
  } cases[] = {
      {std::string(63, 'a'), std::string(63, 'a')},  // 64 bytes with its terminator
      {std::string(64, 'a'), ""},
      {std::string(300, 'a'), ""},
  };
  for (const auto& c : cases) {
    SetValue(kClipboardKey, "ModeID", c.stored);
    EXPECT_EQ(ModeIdReadKey(kClipboardKey), c.read) << c.stored.size();
  }
  // A missing key also reads as "", the same answer as for a value that is too long. ModeCriteria
  // takes the empty text as no usable mode.
  EXPECT_EQ(ModeIdReadKey("Software\\Nothing"), "");
}

TEST(ModeCriteria, PerProgramAndParseResult) {
  const GUID id{0xABCDEF01, 0x2345, 0x6789, {0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89}};
  const std::string good = ModeIdFormat(id);
  struct Case {
    ClientProgram program;
    std::string stored;
    GUID engine;
    const char* product;
    GUID mode;
    WORD gender, age;
  };
  // With a stored text that parses, the mode id is set and the program decides the rest: the
  // applet adds the engine id, the demo the product name. With a text that is empty, 37 or 39
  // characters long, both programs get engine id and product name together, plus gender 2 and age
  // 30.
  const Case cases[] = {
      {ClientProgram::Applet, good, CLSID_PrlEngine, "", id, 0, 0},
      {ClientProgram::Demo, good, GUID{}, "Parlora 470", id, 0, 0},
      {ClientProgram::Applet, "", CLSID_PrlEngine, "Parlora 470", GUID{}, 2, 30},
      {ClientProgram::Demo, good.substr(1), CLSID_PrlEngine, "Parlora 470", GUID{}, 2, 30},
      {ClientProgram::Applet, good + "}", CLSID_PrlEngine, "Parlora 470", GUID{}, 2, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TTSMODEINFOA criteria;
    TTSMODEINFORANK rank;
    // Fills the record with a non-zero pattern, so any byte that ModeCriteria fails to set shows
    // up in the comparison with the zeroed record below.
    std::memset(&criteria, 0x55, sizeof criteria);
    ModeCriteria(c.program, c.stored, &criteria, &rank);
    TTSMODEINFOA expected{};
    expected.gEngineID = c.engine;
    std::strcpy(expected.szProductName, c.product);
    expected.gModeID = c.mode;
    expected.wGender = c.gender;
    expected.wAge = c.age;
    // Compares whole records, so the bytes behind the end of the product name have to be zero too.
    EXPECT_EQ(std::memcmp(&criteria, &expected, sizeof expected), 0);
    // The weights are the same in each case, including those for fields that the criteria leave at
    // zero.
    TTSMODEINFORANK weights{};
    weights.dwEngineID = 1000;
    weights.dwProductName = 500;
    weights.dwModeID = 100;
    weights.dwGender = 10;
    weights.dwAge = 10;
    EXPECT_EQ(std::memcmp(&rank, &weights, sizeof rank), 0);
  }
}

TEST(EngineText, Windows1252WithNulAsSpace) {
  const struct {
    std::u16string in;
    std::string out;
    size_t replaced;
  } cases[] = {
      {u"\u00e6\u00f8\u00e5 \\Vce=x\\", "\xe6\xf8\xe5 \\Vce=x\\", 0},
      {u"a\u20acb",
       "a\x80"
       "b",
       0},
      {u"\u4e2d\u0416!",
       "?"
       "?!",
       2},
      {std::u16string(u"a\0b", 3), "a b", 0},
  };
  for (const auto& c : cases) {
    // Preset to 99 so that a count of 0 must have been written by EngineText. A NUL turned into a
    // space is not counted as replaced.
    size_t replaced = 99;
    const std::string bytes = EngineText(c.in, &replaced);
    EXPECT_EQ(bytes, c.out);
    EXPECT_EQ(replaced, c.replaced);
    const SDATA data = EngineTextData(bytes);
    // The size handed to the engine includes the terminator: "a b" has 3 bytes and gives 4.
    EXPECT_EQ(data.dwSize, bytes.size() + 1);
    EXPECT_EQ(static_cast<const char*>(data.pData)[bytes.size()], '\0');
  }
}

}  // namespace
