#include <gtest/gtest.h>

#include <set>

#include "base/text.h"

namespace {

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

}  // namespace

TEST(Cp1252, EveryByteHasItsOwnUtf16CharacterAndComesBack) {
  std::set<WCHAR> seen;
  for (int b = 0; b < 256; ++b) {
    const WCHAR w = Cp1252ToUtf16(static_cast<BYTE>(b));
    seen.insert(w);
    BYTE back = 0;
    ASSERT_TRUE(Utf16ToCp1252(w, &back)) << b;
    EXPECT_EQ(back, b);
  }
  EXPECT_EQ(seen.size(), 256u);

  const struct {
    BYTE byte;
    WCHAR ch;
  } cases[] = {
      {0x41, 0x0041}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
      {0x9D, 0x009D}, {0x8A, 0x0160}, {0x99, 0x2122}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE6, 0x00E6},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp1252ToUtf16(c.byte), c.ch) << int(c.byte);
}

TEST(Cp1252, CharactersOutsideTheCodePageAreRefusedOrReplaced) {
  BYTE b = 0x55;
  EXPECT_FALSE(Utf16ToCp1252(0x0100, &b));  // A with macron
  EXPECT_FALSE(Utf16ToCp1252(0x0085, &b));  // a C1 control whose byte holds an ellipsis
  EXPECT_EQ(b, 0x55);

  size_t replaced = 0;
  const std::u16string text = u"a\u20AC\u0100b\U0001F600c\xD800";
  EXPECT_EQ(Utf16ToCp1252(text, &replaced), "a\x80?b?c?");
  EXPECT_EQ(replaced, 3u);
  EXPECT_EQ(Cp1252ToUtf16(std::string("a\x80\x9F")), u"a\u20AC\u0178");
}

TEST(Cp1252, CaseOfEightBitLetters) {
  const struct {
    BYTE lower, upper;
  } pairs[] = {{'a', 'A'},   {'z', 'Z'},   {0xE0, 0xC0}, {0xE6, 0xC6}, {0xF8, 0xD8},
               {0xFE, 0xDE}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
  for (const auto& p : pairs) {
    EXPECT_EQ(Cp1252ToUpper(p.lower), p.upper) << int(p.lower);
    EXPECT_EQ(Cp1252ToLower(p.upper), p.lower) << int(p.upper);
    EXPECT_TRUE(Cp1252IsLower(p.lower) && Cp1252IsUpper(p.upper));
  }
  // No partner in the code page, or no letter at all.
  const BYTE unchanged[] = {0xDF, 0xB5, 0x83, 0xD7, 0xF7, '1', '@', 0x80, 0xAA};
  for (BYTE b : unchanged) {
    EXPECT_EQ(Cp1252ToUpper(b), b) << int(b);
    EXPECT_EQ(Cp1252ToLower(b), b) << int(b);
  }
  // The two cases are exact partners over the whole code page.
  for (int i = 0; i < 256; ++i) {
    const BYTE b = static_cast<BYTE>(i);
    if (Cp1252IsLower(b)) {
      EXPECT_EQ(Cp1252ToLower(Cp1252ToUpper(b)), b) << i;
    } else if (Cp1252IsUpper(b)) {
      EXPECT_EQ(Cp1252ToUpper(Cp1252ToLower(b)), b) << i;
    } else {
      EXPECT_EQ(Cp1252ToUpper(b), b) << i;
      EXPECT_EQ(Cp1252ToLower(b), b) << i;
    }
  }
}

TEST(Cp1252, CompareNoCase) {
  EXPECT_EQ(Cp1252CompareNoCase(bytes({0xC6, 'B', 'L', 'E'}), bytes({0xE6, 'b', 'l', 'e'})), 0);
  EXPECT_LT(Cp1252CompareNoCase("apple", "Banana"), 0);
  EXPECT_GT(Cp1252CompareNoCase("b", "A"), 0);
  EXPECT_LT(Cp1252CompareNoCase("ab", "AB2"), 0);
  EXPECT_GT(Cp1252CompareNoCase(bytes({0xE6}), "z"), 0);  // by byte value after upper-casing
  EXPECT_EQ(Cp1252UpperString(bytes({'s', 0xFF, 0xDF})), bytes({'S', 0x9F, 0xDF}));
}

TEST(Utf8, ConvertsWhatTheCodePageHoldsAndCountsTheRest) {
  const struct {
    const char* utf8;
    std::string expected;
    size_t replaced;
  } cases[] = {
      {"Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC",
       bytes({'G', 'r', 0xFC, 0xDF, 'e', ' ', 0x80}), 0},
      {"\xC5\xA0\xE2\x84\xA2\xC5\xB8", bytes({0x8A, 0x99, 0x9F}), 0},
      {"\xC2\x81", bytes({0x81}), 0},
      {"x\xC4\x80y", "x?y", 1},                   // A with macron
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80", "??", 2},  // CJK and an emoji
      {"a\xC3", "a?", 1},                         // truncated sequence
      {"\xC0\xAF", "??", 2},                      // overlong
      {"\xED\xA0\x80", "???", 3},                 // an encoded surrogate
      {"\x80z", "?z", 1},                         // stray continuation byte
  };
  for (const auto& c : cases) {
    size_t replaced = 99;
    EXPECT_EQ(Utf8ToCp1252(c.utf8, &replaced), c.expected) << c.utf8;
    EXPECT_EQ(replaced, c.replaced) << c.utf8;
  }
  EXPECT_EQ(Utf8ToCp1252("plain", nullptr), "plain");
}

TEST(Utf8, AllBytesRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  size_t replaced = 99;
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all), &replaced), all);
  EXPECT_EQ(replaced, 0u);
  EXPECT_EQ(Cp1252ToUtf8(bytes({0x80, 0xE6})), "\xE2\x82\xAC\xC3\xA6");
}
