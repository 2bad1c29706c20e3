#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "regkey.h"
#include "runtime_fixture.h"

namespace {

class RegistryKey : public rtest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::string longValue(600, 'L');
    std::string fits(511, 'F');
    SetMachineRegistry(
        "[HKEY_LOCAL_MACHINE\\Software\\Test]\r\n"
        "\"Text\"=\"hello\"\r\n"
        "\"Empty\"=\"\"\r\n"
        "\"Long\"=\"" +
        longValue +
        "\"\r\n"
        "\"Fits\"=\"" +
        fits +
        "\"\r\n"
        "\"Number\"=dword:00414243\r\n"
        "\"Unterminated\"=hex(1):41,42,43\r\n"
        "\"Multi\"=hex(7):61,00,62,00,00,00\r\n"
        "\"Binary\"=hex:00,41\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Test\\Beta]\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Test\\alpha]\r\n"
        "\r\n");
  }
};

TEST_F(RegistryKey, ReadsOfStringsMissingValuesLongValuesAndOtherTypes) {
  CRegistryKey key(HKEY_LOCAL_MACHINE, "Software\\Test");
  ASSERT_TRUE(key.Open(nullptr, KEY_READ));
  struct Case {
    const char* name;
    BOOL ok;
    std::string text;  // what the string holds afterwards (it starts as "before")
    DWORD type;        // stored through the out pointer on success (else stays 99)
  };
  const Case cases[] = {
      {"Text", TRUE, "hello", REG_SZ},
      {"text", TRUE, "hello", REG_SZ},  // names are case-insensitive
      {"Empty", TRUE, "", REG_SZ},
      {"Missing", FALSE, "before", 99},
      {"Long", FALSE, "before", 99},  // 601 bytes: more than the 512 the read takes
      {"Fits", TRUE, std::string(511, 'F'), REG_SZ},
      {"Number", FALSE, "CBA", 99},  // the bytes up to the first zero byte
      {"Unterminated", TRUE, "ABC", REG_SZ},
      {"Multi", TRUE, "a", REG_MULTI_SZ},  // the first string
      {"Binary", FALSE, "", 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRefString out("before");
    DWORD type = 99;
    EXPECT_EQ(key.QueryString(c.name, out, &type), c.ok);
    EXPECT_EQ(std::string(out.Text(), out.Length()), c.text);
    EXPECT_EQ(out.Length(), static_cast<int32_t>(std::strlen(out.Text())));
    EXPECT_EQ(type, c.type);
  }
  CRefString empty;
  EXPECT_FALSE(key.QueryString("Missing", empty, nullptr));
  EXPECT_TRUE(empty.IsSharedEmpty());
  EXPECT_NE(key.GetLastError(), 0);
}

TEST_F(RegistryKey, OpenRefusesAnOpenKeyAndAnEmptyPath) {
  CRegistryKey key(HKEY_LOCAL_MACHINE, "Software\\Test");
  CRefString text;
  EXPECT_FALSE(key.QueryString("Text", text, nullptr));  // not open
  EXPECT_FALSE(key.Close());
  ASSERT_TRUE(key.Open(nullptr, KEY_READ));
  EXPECT_FALSE(key.Open("Software\\Other", KEY_READ));
  EXPECT_STREQ(key.GetPath().Text(), "Software\\Test");
  EXPECT_TRUE(key.QueryString("Text", text, nullptr));
  EXPECT_TRUE(key.Close());
  EXPECT_FALSE(key.IsOpen());

  CRegistryKey empty(HKEY_LOCAL_MACHINE, "");
  EXPECT_FALSE(empty.Open(nullptr, KEY_READ));
  CRegistryKey missing(HKEY_LOCAL_MACHINE, "Software\\Missing");
  EXPECT_FALSE(missing.Open(nullptr, KEY_READ));
  EXPECT_EQ(missing.GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryKey, SubKeysCountEnumerateAndOpen) {
  CRegistryKey closed(HKEY_LOCAL_MACHINE, "Software\\Test");
  EXPECT_EQ(closed.GetSubKeyCount(), 0u);
  CRefString name;
  EXPECT_FALSE(closed.EnumSubKey(0, name, nullptr, nullptr));

  CRegistryKey key(HKEY_LOCAL_MACHINE, "Software\\Test");
  ASSERT_TRUE(key.Open(nullptr, KEY_READ));
  EXPECT_EQ(key.GetSubKeyCount(), 2u);
  CRefString className("x");
  CTimeStamp written;
  ASSERT_TRUE(key.EnumSubKey(0, name, &className, &written));
  EXPECT_STREQ(name.Text(), "alpha");  // case-insensitive name order
  EXPECT_TRUE(className.IsEmpty());
  ASSERT_TRUE(key.EnumSubKey(1, name, nullptr, nullptr));
  EXPECT_STREQ(name.Text(), "Beta");
  EXPECT_FALSE(key.EnumSubKey(2, name, nullptr, nullptr));
  EXPECT_EQ(key.GetLastError(), ERROR_NO_MORE_ITEMS);

  std::unique_ptr<CRegistryKey> sub(key.OpenSubKey("Beta", KEY_READ));
  ASSERT_NE(sub, nullptr);
  EXPECT_STREQ(sub->GetPath().Text(), "Software\\Test\\Beta");
  EXPECT_EQ(key.OpenSubKey("", KEY_READ), nullptr);
  EXPECT_EQ(key.OpenSubKey("Gamma", KEY_READ), nullptr);
  EXPECT_STREQ(CRegistryKey::GetSeparator().Text(), "\\");
}

TEST_F(RegistryKey, CreateAndWriteStrings) {
  CRegistryKey key(HKEY_LOCAL_MACHINE, "Software\\Made\\Deep");
  ASSERT_TRUE(key.Create(nullptr, 0, KEY_WRITE | KEY_READ, nullptr));
  EXPECT_TRUE(key.SetString("Name", "value"));
  EXPECT_TRUE(key.SetString("Null", nullptr));
  key.Close();
  CRegistryKey again(HKEY_LOCAL_MACHINE, "Software\\Made\\Deep");
  ASSERT_TRUE(again.Open(nullptr, KEY_READ));
  CRefString out;
  DWORD type = 0;
  EXPECT_TRUE(again.QueryString("Name", out, &type));
  EXPECT_STREQ(out.Text(), "value");
  EXPECT_EQ(type, REG_SZ);
  out = "old";
  EXPECT_TRUE(again.QueryString("Null", out, nullptr));
  EXPECT_TRUE(out.IsEmpty());
}

}  // namespace
