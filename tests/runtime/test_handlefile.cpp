#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "handlefile.h"
#include "runtime_fixture.h"

namespace {

using rtest::ReadAll;
using rtest::WriteAll;

class Files : public rtest::TempDirTest {};

constexpr DWORD kReaderFlags = FOPEN_READ | FOPEN_DENY_WRITE;                 // 0x0020
constexpr DWORD kWriterFlags = FOPEN_WRITE | FOPEN_DENY_READ | FOPEN_CREATE;  // 0x1031
constexpr DWORD kLogFlags = FOPEN_WRITE | FOPEN_CREATE | FOPEN_NO_TRUNCATE;   // 0x3001

std::vector<std::pair<BOOL, std::string>> ReadLines(const std::string& path) {
  CStreamFile file;
  EXPECT_TRUE(file.Open(path.c_str(), kReaderFlags));
  std::vector<std::pair<BOOL, std::string>> lines;
  CRefString line;
  for (int guard = 0; guard < 100; ++guard) {
    BOOL ok = file.ReadLineText(line);
    EXPECT_EQ(line.Text()[line.Length()], 0);
    lines.emplace_back(ok, std::string(line.Text(), static_cast<size_t>(line.Length())));
    if (!ok) break;
  }
  EXPECT_TRUE(file.AtEnd());
  file.Close();
  return lines;
}

TEST_F(Files, LineReadingAcrossCrLfPiecesAndALastLineWithoutEnd) {
  const std::string l127(127, 'a'), l128(128, 'b'), l300(300, 'c'), l256(256, 'd');
  using Lines = std::vector<std::pair<BOOL, std::string>>;
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"crlf", "one\r\ntwo\r\n", {{TRUE, "one"}, {TRUE, "two"}, {FALSE, ""}}},
      {"lf", "one\ntwo\n", {{TRUE, "one"}, {TRUE, "two"}, {FALSE, ""}}},
      {"no end", "one\r\nlast", {{TRUE, "one"}, {TRUE, "last"}, {FALSE, ""}}},
      {"empty lines", "\r\n\r\nx\r\n", {{TRUE, ""}, {TRUE, ""}, {TRUE, "x"}, {FALSE, ""}}},
      {"lone cr", "a\rb\r\n", {{TRUE, "a\rb"}, {FALSE, ""}}},
      {"127", l127 + "\r\nnext\r\n", {{TRUE, l127}, {TRUE, "next"}, {FALSE, ""}}},
      {"128", l128 + "\r\nnext", {{TRUE, l128}, {TRUE, "next"}, {FALSE, ""}}},
      {"300", l300 + "\r\n", {{TRUE, l300}, {FALSE, ""}}},
      // A last line that fills whole pieces exactly and has no line end.
      {"256 no end", l256, {{TRUE, l256}, {FALSE, ""}}},
      {"empty file", "", {{FALSE, ""}}},
      {"zero byte", std::string("ab\0cd\r\nef", 9), {{TRUE, std::string("ab\0cd", 5)}, {TRUE, "ef"}, {FALSE, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(Path("lines.txt"), c.bytes);
    EXPECT_EQ(ReadLines(Path("lines.txt")), c.lines);
  }
}

TEST_F(Files, ReadLineTextReplacesALongerPreviousText) {
  WriteAll(Path("t.txt"), std::string(300, 'x') + "\r\nshort\r\n");
  CStreamFile file;
  ASSERT_TRUE(file.Open(Path("t.txt").c_str(), kReaderFlags));
  CRefString line(std::string(1000, 'q').c_str());
  ASSERT_TRUE(file.ReadLineText(line));
  EXPECT_EQ(std::string(line.Text()), std::string(300, 'x'));
  ASSERT_TRUE(file.ReadLineText(line));
  EXPECT_STREQ(line.Text(), "short");
  EXPECT_FALSE(file.AtEnd());
  EXPECT_FALSE(file.ReadLineText(line));
  EXPECT_TRUE(file.AtEnd());
}

TEST_F(Files, ReadLineKeepsTheNewlineAndCutsToTheBuffer) {
  WriteAll(Path("t.txt"), "abcdef\r\nxy\r\n");
  CStreamFile file;
  ASSERT_TRUE(file.Open(Path("t.txt").c_str(), kReaderFlags));
  char buffer[5];
  ASSERT_NE(file.ReadLine(buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "abcd");
  ASSERT_NE(file.ReadLine(buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "ef\n");
  ASSERT_NE(file.ReadLine(buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "xy\n");
  EXPECT_EQ(file.ReadLine(buffer, sizeof buffer), nullptr);
}

TEST_F(Files, StreamModesTruncateAppendAndWriteCrLf) {
  WriteAll(Path("w.txt"), "old contents\r\n");
  CStreamFile writer;
  ASSERT_TRUE(writer.Open(Path("w.txt").c_str(), kWriterFlags));  // empties the file
  EXPECT_TRUE(writer.WriteText("line one\n"));
  EXPECT_EQ(writer.Write("ab\n", 3), 3u);
  writer.Close();
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(ReadAll(Path("w.txt")), "line one\r\nab\r\n");

  CStreamFile appender;
  ASSERT_TRUE(appender.Open(Path("w.txt").c_str(), kLogFlags));  // "a": keeps the contents
  appender.WriteText("more\n");
  appender.Close();
  EXPECT_EQ(ReadAll(Path("w.txt")), "line one\r\nab\r\nmore\r\n");

  CStreamFile binary;
  ASSERT_TRUE(binary.Open(Path("b.bin").c_str(), FOPEN_WRITE | FOPEN_CREATE | FOPEN_BINARY));
  binary.WriteText("a\nb");
  EXPECT_EQ(binary.GetLength(), 3u);
  binary.Close();
  EXPECT_EQ(ReadAll(Path("b.bin")), "a\nb");

  CStreamFile missing;
  EXPECT_FALSE(missing.Open(Path("none.txt").c_str(), kReaderFlags));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.Duplicate(), nullptr);
}

TEST_F(Files, HandleFileOpenSeekReadWriteAndLength) {
  WriteAll(Path("log.txt"), "existing\r\n");
  CHandleFile file;
  ASSERT_TRUE(file.Open(Path("log.txt").c_str(), kLogFlags));  // keeps the contents
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.GetLength(), 10u);
  EXPECT_EQ(file.GetPosition(), 0u);
  EXPECT_EQ(file.Seek(0, 2), 10u);
  EXPECT_EQ(file.Write("new\r\n", 5), 5u);
  EXPECT_EQ(file.Write("x", 0), 0u);
  EXPECT_EQ(file.Seek(-5, 1), 10u);
  EXPECT_TRUE(file.SetLength(12));
  EXPECT_EQ(file.GetLength(), 12u);
  EXPECT_TRUE(file.LockRange(0, 4));
  EXPECT_TRUE(file.UnlockRange(0, 4));
  file.Flush();
  std::unique_ptr<CHandleFile> copy(file.Duplicate());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->GetFilePath().IsEmpty());
  copy.reset();  // closes the duplicate, which shares the original's share lock
  EXPECT_EQ(file.GetDirectBuffer(0, 0, nullptr, nullptr), 0);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.GetFilePath().IsEmpty());
  EXPECT_EQ(ReadAll(Path("log.txt")), "existing\r\nne");

  CHandleFile reader;
  ASSERT_TRUE(reader.Open(Path("log.txt").c_str(), FOPEN_READ));
  char buffer[32] = {};
  EXPECT_EQ(reader.Read(buffer, sizeof buffer), 12u);
  EXPECT_EQ(reader.Read(buffer, 0), 0u);
  reader.Abort();
  EXPECT_FALSE(reader.IsOpen());

  CHandleFile created;
  ASSERT_TRUE(created.Open(Path("fresh.txt").c_str(), kLogFlags));  // a missing file is made
  created.Close();
  EXPECT_TRUE(std::filesystem::exists(Path("fresh.txt")));
}

TEST_F(Files, FailedOpensLeaveTheObjectClosedWithItsFullPath) {
  struct Case {
    const char* name;
    DWORD flags;
  };
  const Case cases[] = {
      {"missing read", FOPEN_READ},
      {"access value 3", FOPEN_READ | 3},
      {"sharing value 0x50", FOPEN_READ | 0x50},
  };
  WriteAll(Path("exists.txt"), "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHandleFile file;
    const std::string target = std::strcmp(c.name, "missing read") == 0 ? "missing.txt" : "exists.txt";
    EXPECT_FALSE(file.Open(Path(target).c_str(), c.flags));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_STREQ(file.GetFilePath().Text(), Path(target).c_str());
  }
}

TEST_F(Files, NamesTitlesAndPathsOfAnOpenFile) {
  WriteAll(Path("name.ext"), "12345");
  std::filesystem::create_directories(dir_ / "sub");
  CHandleFile file;
  ASSERT_TRUE(file.Open((dir_.string() + "/sub/../name.ext").c_str(), FOPEN_READ));
  EXPECT_STREQ(file.GetFilePath().Text(), Path("name.ext").c_str());
  CRefString name = file.GetFileName();
  EXPECT_STREQ(name.Text(), "name.ext");
  CRefString title = file.GetFileTitle();
  EXPECT_STREQ(title.Text(), "name.ext");
  EXPECT_EQ(title.Length(), 8);
  FileInfo info;
  ASSERT_TRUE(file.GetInfo(info));
  EXPECT_EQ(info.size, 5);
  EXPECT_NE(info.lastWriteTime.Value(), 0);
  EXPECT_EQ(info.creationTime.Value() != 0, true);
  EXPECT_STREQ(info.fullPath, Path("name.ext").c_str());
  file.SetFilePath("elsewhere/other.txt");
  EXPECT_STREQ(file.GetFileName().Text(), "other.txt");

  CHandleFile closed;
  closed.SetFilePath("a/b.txt");
  ASSERT_TRUE(closed.GetInfo(info));
  EXPECT_STREQ(info.fullPath, "a/b.txt");
  EXPECT_EQ(info.size, 0);
  EXPECT_EQ(info.lastWriteTime.Value(), 0);
}

// Existence and information go by the exact path: a name with wildcard
// characters names exactly that file and matches no other.
TEST_F(Files, PathInfoUsesTheExactPath) {
  WriteAll(Path("data.txt"), "abc");
  WriteAll(Path("odd*name?.txt"), "abcdef");
  FileInfo info;
  ASSERT_TRUE(CHandleFile::GetPathInfo(Path("data.txt").c_str(), info));
  EXPECT_EQ(info.size, 3);
  EXPECT_STREQ(info.fullPath, Path("data.txt").c_str());
  EXPECT_NE(info.lastWriteTime.Value(), 0);
  EXPECT_EQ(info.creationTime.Value() != 0 && info.lastAccessTime.Value() != 0, true);
  ASSERT_TRUE(CHandleFile::GetPathInfo(Path("odd*name?.txt").c_str(), info));
  EXPECT_EQ(info.size, 6);
  const char* noMatch[] = {"dat?.txt", "*.txt", "data*", "missing.txt"};
  for (const char* name : noMatch) EXPECT_FALSE(CHandleFile::GetPathInfo(Path(name).c_str(), info)) << name;
  ASSERT_TRUE(CHandleFile::GetPathInfo(dir_.c_str(), info));
  EXPECT_EQ(info.attribute & 0x10, 0x10);  // a directory
  EXPECT_FALSE(CHandleFile::GetPathInfo("", info));
  EXPECT_STREQ(info.fullPath, "");
}

TEST_F(Files, BothSeparatorsReachTheFile) {
  WriteAll(Path("sep.txt"), "ok");
  std::string mixed = dir_.string() + "\\sep.txt";
  CStreamFile file;
  ASSERT_TRUE(file.Open(mixed.c_str(), kReaderFlags));
  CRefString line;
  EXPECT_TRUE(file.ReadLineText(line));
  EXPECT_STREQ(line.Text(), "ok");
}

}  // namespace
