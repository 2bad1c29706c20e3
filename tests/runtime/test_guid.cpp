#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "guid.h"
#include "logmessages.h"

namespace {

constexpr GUID kEngineClass = {0x5B3E7A10, 0x4C2D, 0x11D4, {0x9E, 0x21, 0x00, 0xA0, 0xC9, 0x3F, 0x6B, 0x10}};

bool Same(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Guid, TextRoundTrip) {
  GUID g{};
  ASSERT_TRUE(ParseGuid(g, "{5B3E7A10-4C2D-11D4-9E21-00A0C93F6B10}"));
  EXPECT_TRUE(Same(g, kEngineClass));
  char text[39];
  EXPECT_EQ(FormatGuid(g, text), 38);
  EXPECT_STREQ(text, "{5b3e7a10-4c2d-11d4-9e21-00a0c93f6b10}");
  GUID back{};
  ASSERT_TRUE(ParseGuid(back, text));
  EXPECT_TRUE(Same(back, g));
}

TEST(Guid, ParseRefusesAnyLengthButThirtyEight) {
  const std::string good = "{5B3E7A10-4C2D-11D4-9E21-00A0C93F6B10}";
  const std::string texts[] = {good.substr(0, 37), good + "}", "", good.substr(1)};
  for (const std::string& t : texts) {
    GUID g = kEngineClass;
    EXPECT_FALSE(ParseGuid(g, t.c_str())) << t;
    EXPECT_TRUE(Same(g, kEngineClass)) << "untouched on failure";
  }
  GUID g{};
  EXPECT_FALSE(ParseGuid(g, nullptr));
}

// Each field is converted from its fixed place by the standard unsigned
// base-16 conversion: it stops at the first character that is not a
// hexadecimal digit, accepts leading blanks and a sign, and an empty field is 0.
// Braces and hyphens are not looked at.
TEST(Guid, FieldsStopAtTheFirstNonHexCharacter) {
  struct Case {
    const char* text;
    GUID expected;
  };
  const Case cases[] = {
      {"{12345G78-4C2D-11D4-9E21-00A0C93F6B10}",
       {0x12345, 0x4C2D, 0x11D4, {0x9E, 0x21, 0x00, 0xA0, 0xC9, 0x3F, 0x6B, 0x10}}},
      {"{5B3E7A10-4CzD-11D4-9E21-00A0C93F6B10}",
       {0x5B3E7A10, 0x4C, 0x11D4, {0x9E, 0x21, 0x00, 0xA0, 0xC9, 0x3F, 0x6B, 0x10}}},
      {"{5B3E7A10-4C2D-  11-9E21-00A0C93F6B10}",
       {0x5B3E7A10, 0x4C2D, 0x11, {0x9E, 0x21, 0x00, 0xA0, 0xC9, 0x3F, 0x6B, 0x10}}},
      {"{5B3E7A10-4C2D-11D4-9E21-xxA0C93F6B10}",
       {0x5B3E7A10, 0x4C2D, 0x11D4, {0x9E, 0x21, 0x00, 0xA0, 0xC9, 0x3F, 0x6B, 0x10}}},
      {"{5B3E7A10-4C2D-11D4-9E21-00A0C93F6B-1}",
       {0x5B3E7A10, 0x4C2D, 0x11D4, {0x9E, 0x21, 0x00, 0xA0, 0xC9, 0x3F, 0x6B, 0xFF}}},
      {"(5B3E7A10+4C2D+11D4+9E21+00A0C93F6B10)", kEngineClass},
  };
  for (const Case& c : cases) {
    GUID g{};
    ASSERT_TRUE(ParseGuid(g, c.text)) << c.text;
    EXPECT_TRUE(Same(g, c.expected)) << c.text;
  }
}

TEST(Guid, TextFormsHonourTheBufferSize) {
  char buffer[64];
  for (DWORD size : {0u, 1u, 38u}) {
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GuidToString(kEngineClass, buffer, size), 0);
    EXPECT_EQ(IidName(kEngineClass, buffer, size), 0);
    if (size > 0) {
      EXPECT_EQ(buffer[0], 0);
    }
    for (size_t i = size; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 'x') << size;
  }
  EXPECT_EQ(GuidToString(kEngineClass, buffer, 39), 38);
  EXPECT_STREQ(buffer, "{5b3e7a10-4c2d-11d4-9e21-00a0c93f6b10}");
}

TEST(Guid, IidNames) {
  const GUID unknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  const GUID factory = {1, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  char buffer[64];
  EXPECT_EQ(IidName(unknown, buffer, sizeof buffer), 12);
  EXPECT_STREQ(buffer, "IID_IUnknown");
  IidName(factory, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "IID_IClassFactory");
  EXPECT_EQ(IidName(factory, buffer, 17), 0);  // the name does not fit with its terminator
  EXPECT_EQ(IidName(kEngineClass, buffer, sizeof buffer), 38);
  EXPECT_STREQ(buffer, "{5b3e7a10-4c2d-11d4-9e21-00a0c93f6b10}");
}

TEST(LogMessageTable, FixedTexts) {
  struct Case {
    int number;
    const char* text;
  };
  const Case cases[] = {
      {0, "INFO  : "},
      {1, "ENGINE: Init()"},
      {10, "CORE  : Open() failed!"},
      {17, "START : DllMain()"},
      {18, "ENUM  : Creating mode for language :"},
      {26, ""},
      {28, ""},
      {33, "MODE  : Activating(): "},
      {39, "SAPI  : CAudioDev::XNotifySink::QI:"},
      {45, "EXCEPT: Exception raised: "},
      {46, "DEBUG :"},
      {47, "IAUDIO_START"},
      {65, "IAUDIODESTNS_FREESPACE"},
      {97, "NEWSAMPLEPTR"},
  };
  for (const Case& c : cases) EXPECT_STREQ(LogMessageTable[c.number], c.text) << c.number;
  for (int i = 0; i < kLogMessageCount; ++i) ASSERT_NE(LogMessageTable[i], nullptr);
}

}  // namespace
