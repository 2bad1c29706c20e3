#include <gtest/gtest.h>

#include <cstring>

#include "textconv.h"

namespace {

TEST(TextConversion, WideAndAnsiWithTheSystemCodePage) {
  const WCHAR wide[] = {u'A', 0x00E9, 0x20AC, 0x4E2D, u'z', 0};  // A, e acute, euro sign, a CJK ideograph, z
  char ansi[8];
  EXPECT_EQ(WideToAnsi(ansi, wide, sizeof ansi), 6);
  EXPECT_STREQ(ansi, "A\xE9\x80?z");
  EXPECT_EQ(WideToAnsi(ansi, wide, 5), 0);  // no room for the terminator
  EXPECT_STREQ(ansi, "");
  EXPECT_EQ(WideToAnsi(ansi, nullptr, sizeof ansi), 0);

  WCHAR back[8];
  EXPECT_EQ(AnsiToWide(back, "A\xE9\x80z", 8), 5);
  const WCHAR expected[] = {u'A', 0x00E9, 0x20AC, u'z', 0};
  EXPECT_EQ(std::memcmp(back, expected, sizeof expected), 0);
  EXPECT_EQ(AnsiToWide(back, "abcd", 4), 0);
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(WideLength(expected), 4);
  EXPECT_EQ(WideLength(nullptr), 0);
  EXPECT_EQ(AnsiLength("abc"), 3);
  EXPECT_EQ(AnsiLength(nullptr), 0);
}

TEST(TextConversion, CopyAnsiCutsAndTerminatesWithinN) {
  struct Case {
    const char* text;
    int32_t n;
    const char* copy;
  };
  const Case cases[] = {{"abcdef", 4, "abc"}, {"abc", 4, "abc"}, {"abcd", 4, "abc"}, {"x", 1, ""}, {nullptr, 4, ""}};
  for (const Case& c : cases) {
    char out[8];
    std::memset(out, 'q', sizeof out);
    EXPECT_EQ(CopyAnsi(out, c.text, c.n), static_cast<int32_t>(std::strlen(c.copy)));
    EXPECT_STREQ(out, c.copy);
    EXPECT_EQ(out[c.n], 'q');
  }
  char untouched = 'q';
  EXPECT_EQ(CopyAnsi(&untouched, "abc", 0), 0);
  EXPECT_EQ(untouched, 'q');
}

}  // namespace
