#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log.h"
#include "runtime_fixture.h"

namespace {

using rtest::ReadAll;
using rtest::WriteAll;

TEST(LogLine, Format) {
  struct Case {
    DWORD thread, tick;
    int32_t number;
    const char* text;
    int32_t value;
    const char* line;
  };
  const Case cases[] = {
      {0x4d2, 123456, 1, "Entering", 0, "[000004d2][00123.456] ENGINE: Init() Entering (0)\r\n"},
      {0x4d2, 123456, 1, nullptr, 0, "[000004d2][00123.456] ENGINE: Init() (0)\r\n"},
      {0xdeadbeef, 7, 45, "OnFreeSpace()", -2147467259,
       "[deadbeef][00000.007] EXCEPT: Exception raised:  OnFreeSpace() (-2147467259)\r\n"},
      {0, 0xFFFFFFFFu, 97, "", 42, "[00000000][4294967.295] NEWSAMPLEPTR  (42)\r\n"},
      {1, 1000, 0, "x", -1, "[00000001][00001.000] INFO  :  x (-1)\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(CLog::FormatLine(c.thread, c.tick, c.number, c.text, c.value).Text(), c.line);
  EXPECT_TRUE(CLog::FormatLine(1, 1, 98, "x", 0).IsEmpty());
  EXPECT_TRUE(CLog::FormatLine(1, 1, -1, "x", 0).IsEmpty());
}

TEST(LogLine, FileNames) {
  EXPECT_STREQ(CLog::FileName(0x1a2b, nullptr).Text(), "PRL470_00001a2b.LOG");
  EXPECT_STREQ(CLog::FileName(0xFFFFFFFFu, "_TXT").Text(), "PRL470_ffffffff_TXT.LOG");
  EXPECT_STREQ(CLog::FileName(0, "_MSG").Text(), "PRL470_00000000_MSG.LOG");
}

class Log : public rtest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    logDir_ = dir_ / "logs";
    std::filesystem::create_directories(logDir_);
    pid_ = static_cast<DWORD>(::getpid());
  }

  void Configure(const std::string& values) {
    SetMachineRegistry("[HKEY_LOCAL_MACHINE\\Software\\Kestrel-Parlora AB\\Parlora 470]\r\n" + values + "\r\n");
  }
  std::string Dir() const { return logDir_.string(); }
  std::string Name(const char* suffix) const { return CLog::FileName(pid_, suffix).Text(); }

  std::filesystem::path logDir_;
  DWORD pid_ = 0;
};

TEST_F(Log, LogStartupOnInAnyCaseEnablesIt) {
  struct Case {
    const char* values;
    bool enabled;
  };
  const Case cases[] = {
      {"\"LogStartup\"=\"on\"", true},
      {"\"LogStartup\"=\"ON\"", true},
      {"\"LogStartup\"=\"On\"", true},
      {"\"LogStartup\"=\"on \"", false},
      {"\"LogStartup\"=\"off\"", false},
      {"\"LogStartup\"=dword:00000001", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    Configure(std::string(c.values) + "\r\n\"LogStartupDir\"=\"" + Dir() + "\"");
    WriteAll(logDir_ / Name(nullptr), "old\r\n");
    CLog log;
    EXPECT_EQ(log.IsEnabled() != 0, c.enabled);
    log.Write(1, "Entering", 0);
    if (c.enabled) {
      EXPECT_EQ(log.GetPath().Text(), Dir() + "\\" + Name(nullptr));
      std::string text = ReadAll(logDir_ / Name(nullptr));
      EXPECT_EQ(text.find("old"), std::string::npos);
      EXPECT_NE(text.find("] ENGINE: Init() Entering (0)\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(ReadAll(logDir_ / Name(nullptr)), "old\r\n");  // nothing deleted or written
      EXPECT_TRUE(log.GetPath().IsEmpty());
    }
  }
}

TEST_F(Log, NoProductKeyLeavesItOff) {
  CLog log;
  EXPECT_FALSE(log.IsEnabled());
  log.Write(0, "x", 0);
  EXPECT_TRUE(std::filesystem::is_empty(logDir_));
}

TEST_F(Log, DirectoryWithAndWithoutTrailingSeparator) {
  const std::string dirs[] = {Dir(), Dir() + "\\", Dir() + "/"};
  const std::string expected[] = {Dir() + "\\", Dir() + "\\", Dir() + "/"};
  for (size_t i = 0; i < std::size(dirs); ++i) {
    std::string escaped;
    for (char ch : dirs[i]) escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    Configure("\"LogStartup\"=\"on\"\r\n\"LogStartupDir\"=\"" + escaped + "\"");
    CLog log;
    EXPECT_EQ(std::string(log.GetPath().Text()), expected[i] + Name(nullptr));
    EXPECT_EQ(std::string(log.GetSecondPath().Text()), expected[i] + Name("_TXT"));
    log.Write(2, nullptr, 5);
    EXPECT_NE(ReadAll(logDir_ / Name(nullptr)).find("ENGINE: SetMode() (5)\r\n"), std::string::npos);
  }
}

TEST_F(Log, WithoutDirectoryTheWindowsDirectory) {
  Configure("\"LogStartup\"=\"on\"\r\n\"LogStartupDir\"=\"\"");
  CLog log;
  ASSERT_TRUE(log.IsEnabled());
  log.Write(3, "x", 1);
  std::filesystem::path windows = dir_ / "windows";
  EXPECT_EQ(std::string(log.GetPath().Text()), windows.string() + "\\" + Name(nullptr));
  EXPECT_NE(ReadAll(windows / Name(nullptr)).find("ENGINE: GetNewMode() x (1)\r\n"), std::string::npos);
}

TEST_F(Log, OpenDeletesTheOldFilesOfBothNamesAndTheMessageLogItsOwn) {
  Configure("\"LogStartup\"=\"On\"\r\n\"LogStartupDir\"=\"" + Dir() + "\"");
  WriteAll(logDir_ / Name(nullptr), "old main");
  WriteAll(logDir_ / Name("_TXT"), "old second");
  WriteAll(logDir_ / Name("_MSG"), "old message");
  WriteAll(logDir_ / "PRL470_00000001.LOG", "another process");
  {
    CLog log;
    ASSERT_TRUE(log.IsEnabled());
    EXPECT_FALSE(std::filesystem::exists(logDir_ / Name(nullptr)));  // made by the first line only
    EXPECT_FALSE(std::filesystem::exists(logDir_ / Name("_TXT")));
  }
  EXPECT_TRUE(std::filesystem::exists(logDir_ / Name("_MSG")));
  CMsgLog messages;
  EXPECT_TRUE(messages.IsEnabled());
  EXPECT_EQ(std::string(messages.GetPath().Text()), Dir() + "\\" + Name("_MSG"));
  EXPECT_FALSE(std::filesystem::exists(logDir_ / Name("_MSG")));
  EXPECT_TRUE(std::filesystem::exists(logDir_ / "PRL470_00000001.LOG"));
}

TEST_F(Log, LinesOfTwoThreadsNeverInterleave) {
  Configure("\"LogStartup\"=\"on\"\r\n\"LogStartupDir\"=\"" + Dir() + "\"");
  CLog log;
  ASSERT_TRUE(log.IsEnabled());
  constexpr int kLines = 200;
  const std::string a(300, 'a'), b(300, 'b');
  std::thread first([&] {
    for (int i = 0; i < kLines; ++i) log.Write(46, a.c_str(), i);
  });
  std::thread second([&] {
    for (int i = 0; i < kLines; ++i) log.Write(46, b.c_str(), i);
  });
  first.join();
  second.join();
  std::string text = ReadAll(logDir_ / Name(nullptr));
  std::istringstream lines(text);
  std::string line;
  const std::regex whole(R"(\[[0-9a-f]{8}\]\[[0-9]{5,}\.[0-9]{3}\] DEBUG : (a{300}|b{300}) \([0-9]+\)\r)");
  int count = 0;
  std::set<std::string> threads;
  while (std::getline(lines, line)) {
    ++count;
    ASSERT_TRUE(std::regex_match(line, whole)) << line;
    threads.insert(line.substr(1, 8));
  }
  EXPECT_EQ(count, 2 * kLines);
  EXPECT_EQ(threads.size(), 2u);
}

}  // namespace

TEST_F(Log, FileIsOwnerOnlyAndNeverFollowsALink) {
  Configure("\"LogStartup\"=\"on\"\r\n\"LogStartupDir\"=\"" + Dir() + "\"");
  CLog log;
  ASSERT_TRUE(log.IsEnabled());
  log.Write(1, "first", 0);
  const std::filesystem::path path = logDir_ / Name(nullptr);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // A link planted at the log's name after it opened is not written through.
  const std::filesystem::path victim = dir_ / "victim.txt";
  WriteAll(victim, "precious");
  std::filesystem::remove(path);
  std::filesystem::create_symlink(victim, path);
  log.Write(1, "second", 0);
  EXPECT_EQ(ReadAll(victim), "precious");
}

TEST_F(Log, DefaultDirectoryIsPrivate) {
  Configure("\"LogStartup\"=\"on\"\r\n\"LogStartupDir\"=\"\"");
  CLog log;
  log.Write(3, "x", 1);
  const auto perms = std::filesystem::status(dir_ / "windows").permissions();
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
}
