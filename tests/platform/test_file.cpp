#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "file/file.h"
#include "scratch_dir.h"

namespace {

HFILE openRW(const std::string& path, FileDisposition d = FileDisposition::OpenAlways) {
  return FileOpen(path, FileAccess::ReadWrite, FileShare::ReadWrite, d);
}

std::unique_ptr<FileStream> stream(const std::string& path, FileAccess access, FileDisposition d, const char* mode) {
  const HFILE h = FileOpen(path, access, FileShare::ReadWrite, d);
  if (h == INVALID_HFILE) return nullptr;
  auto s = FileStream::Attach(h, mode);
  if (!s) FileClose(h);
  return s;
}

std::vector<std::string> readLines(FileStream& s, size_t size = 8192) {
  std::vector<std::string> lines;
  std::vector<char> buf(size);
  while (s.ReadLine(buf.data(), buf.size())) lines.emplace_back(buf.data());
  return lines;
}

}  // namespace

TEST(FileStream, TextModeReadsCrLfAsLf) {
  ScratchDir dir;
  const std::string longLine(4095, 'x');  // puts the next CR LF across the stream's 4096-byte buffer
  writeWholeFile(dir / "t.txt", "a\r\nb\rc\r\n\r\n" + longLine + "\r\nlast\r");
  auto s = stream(dir / "t.txt", FileAccess::Read, FileDisposition::OpenExisting, "rt");
  ASSERT_TRUE(s);
  char first[8];
  ASSERT_TRUE(s->ReadLine(first, sizeof first));
  EXPECT_STREQ(first, "a\n");
  EXPECT_EQ(s->Tell(), 3);  // positions are bytes of the file
  const std::vector<std::string> expected = {"b\rc\n", "\n", longLine + "\n", "last\r"};
  EXPECT_EQ(readLines(*s), expected);
  EXPECT_TRUE(s->AtEnd());
  EXPECT_FALSE(s->HasError());

  auto b = stream(dir / "t.txt", FileAccess::Read, FileDisposition::OpenExisting, "rb");
  char raw[5] = {};
  EXPECT_EQ(b->Read(raw, 4), 4u);
  EXPECT_STREQ(raw, "a\r\nb");
}

TEST(FileStream, TextModeWritesLfAsCrLfAndBinaryModeKeepsIt) {
  ScratchDir dir;
  auto t = stream(dir / "t.txt", FileAccess::Write, FileDisposition::CreateAlways, "wt");
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->WriteText("one\ntwo\n"));
  EXPECT_EQ(t->Tell(), 10);
  EXPECT_TRUE(t->Close());
  EXPECT_EQ(readWholeFile(dir / "t.txt"), "one\r\ntwo\r\n");

  auto b = stream(dir / "b.bin", FileAccess::Write, FileDisposition::CreateAlways, "wb");
  EXPECT_EQ(b->Write("one\ntwo\n", 8), 8u);
  b.reset();  // the destructor flushes and closes
  EXPECT_EQ(readWholeFile(dir / "b.bin"), "one\ntwo\n");
}

TEST(FileStream, ReadWriteSeekAndAppend) {
  ScratchDir dir;
  writeWholeFile(dir / "f.txt", "0123456789");
  auto s = stream(dir / "f.txt", FileAccess::ReadWrite, FileDisposition::OpenExisting, "r+b");
  char buf[4] = {};
  EXPECT_EQ(s->Read(buf, 3), 3u);
  EXPECT_EQ(s->Write("ab", 2), 2u);  // writes where reading stopped
  EXPECT_TRUE(s->Seek(-2, FileOrigin::End));
  EXPECT_EQ(s->Read(buf, 3), 2u);
  EXPECT_STREQ(buf, "892");
  EXPECT_TRUE(s->AtEnd());
  EXPECT_TRUE(s->Seek(0, FileOrigin::Begin));
  EXPECT_FALSE(s->AtEnd());
  s.reset();
  EXPECT_EQ(readWholeFile(dir / "f.txt"), "012ab56789");

  auto a = stream(dir / "f.txt", FileAccess::Write, FileDisposition::OpenExisting, "at");
  EXPECT_TRUE(a->Seek(0, FileOrigin::Begin));
  EXPECT_TRUE(a->WriteText("end\n"));
  a.reset();
  EXPECT_EQ(readWholeFile(dir / "f.txt"), "012ab56789end\r\n");

  auto r = stream(dir / "f.txt", FileAccess::Read, FileDisposition::OpenExisting, "r");
  EXPECT_EQ(r->Write("x", 1), 0u);  // a read-only stream
  EXPECT_TRUE(r->HasError());
  r->ClearError();
  EXPECT_FALSE(r->HasError());
  for (const char* bad : {"", "x", "rr", "r++", "rtb", "wq"}) EXPECT_FALSE(FileStream::Attach(r->Handle(), bad)) << bad;
}

TEST(Paths, BothSeparatorsWorkAndFullPathsAreNormalised) {
  ScratchDir dir;
  ASSERT_TRUE(FileCreateDirectories(dir.path() + "\\d\\sub"));
  const HFILE h =
      FileOpen(dir.path() + "\\d\\sub\\f.txt", FileAccess::Write, FileShare::None, FileDisposition::CreateAlways);
  ASSERT_NE(h, INVALID_HFILE);
  ASSERT_TRUE(FileWrite(h, "hi", 2, nullptr));
  FileClose(h);
  EXPECT_EQ(readWholeFile(dir / "d/sub/f.txt"), "hi");
  EXPECT_TRUE(FileExists(dir.path() + "/d\\sub/f.txt"));

  char* cwd = getcwd(nullptr, 0);
  const std::string here = cwd;
  free(cwd);
  const struct {
    std::string in, out;
  } cases[] = {
      {dir.path() + "\\d\\.\\x\\..\\sub\\\\f.txt", dir.path() + "/d/sub/f.txt"},
      {dir.path() + "/d/sub/", dir.path() + "/d/sub"},
      {"/..\\..", "/"},
      {"rel\\name.ext", here + "/rel/name.ext"},
      {dir.path() + "/missing/../new", dir.path() + "/new"},
  };
  for (const auto& c : cases) {
    std::string full;
    ASSERT_TRUE(FileFullPath(c.in, &full)) << c.in;
    EXPECT_EQ(full, c.out) << c.in;
  }
  std::string unchanged = "kept";
  EXPECT_FALSE(FileFullPath("", &unchanged));
  EXPECT_EQ(unchanged, "kept");
}

TEST(Paths, ExistenceAndInformationByTheExactName) {
  ScratchDir dir;
  writeWholeFile(dir / "x1.txt", "12345");
  EXPECT_TRUE(FileExists(dir / "x1.txt"));
  EXPECT_FALSE(FileExists(dir / "x*.txt"));  // not a pattern
  FileStat st;
  EXPECT_FALSE(FileGetStat(dir / "x?.txt", &st));

  writeWholeFile(dir / "x*.txt", "abc");
  ASSERT_TRUE(FileGetStat(dir / "x*.txt", &st));
  EXPECT_EQ(st.size, 3u);
  EXPECT_EQ(st.attributes, 0u);
  struct stat sys;
  ASSERT_EQ(stat((dir / "x*.txt").c_str(), &sys), 0);
  EXPECT_EQ(UnixFromFileTime(st.lastWriteTime), sys.st_mtim.tv_sec);
  EXPECT_TRUE(FileDelete(dir / "x*.txt"));
  EXPECT_FALSE(FileExists(dir / "x*.txt"));
  EXPECT_TRUE(FileExists(dir / "x1.txt"));
  EXPECT_FALSE(FileDelete(dir / "x*.txt"));

  writeWholeFile(dir / ".hidden", "");
  chmod((dir / ".hidden").c_str(), 0444);
  ASSERT_TRUE(FileGetStat(dir / ".hidden", &st));
  EXPECT_EQ(st.attributes, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(FileGetStat(dir.path(), &st));
  EXPECT_EQ(st.attributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
}

TEST(HandleFile, DispositionsReadWriteSeekTruncateDuplicate) {
  ScratchDir dir;
  const std::string path = dir / "f.bin";
  errno = 0;
  EXPECT_EQ(openRW(path, FileDisposition::OpenExisting), INVALID_HFILE);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(FileOpen(dir.path(), FileAccess::Read, FileShare::ReadWrite, FileDisposition::OpenExisting), INVALID_HFILE);

  HFILE h = openRW(path, FileDisposition::OpenAlways);
  ASSERT_NE(h, INVALID_HFILE);
  EXPECT_TRUE(fcntl(h, F_GETFD) & FD_CLOEXEC);
  DWORD done = 0;
  ASSERT_TRUE(FileWrite(h, "0123456789", 10, &done));
  EXPECT_EQ(done, 10u);
  int64_t pos = -1;
  EXPECT_TRUE(FileSeek(h, -4, FileOrigin::End, &pos));
  EXPECT_EQ(pos, 6);
  EXPECT_TRUE(FileSeek(h, 1, FileOrigin::Current, &pos));
  EXPECT_EQ(pos, 7);
  EXPECT_FALSE(FileSeek(h, -1, FileOrigin::Begin, &pos));
  char buf[16] = {};
  EXPECT_TRUE(FileRead(h, buf, sizeof buf, &done));
  EXPECT_EQ(done, 3u);
  EXPECT_STREQ(buf, "789");

  const HFILE dup = FileDuplicate(h);  // shares the file pointer
  ASSERT_NE(dup, INVALID_HFILE);
  EXPECT_TRUE(fcntl(dup, F_GETFD) & FD_CLOEXEC);
  EXPECT_TRUE(FileSeek(dup, 5, FileOrigin::Begin, nullptr));
  EXPECT_TRUE(FileTruncate(h));
  int64_t size = 0;
  EXPECT_TRUE(FileGetSize(dup, &size));
  EXPECT_EQ(size, 5);
  FileStat st;
  EXPECT_TRUE(FileGetHandleStat(h, &st));
  EXPECT_EQ(st.size, 5u);
  EXPECT_TRUE(FileFlush(h));
  EXPECT_TRUE(FileClose(dup));
  EXPECT_TRUE(FileClose(h));
  EXPECT_FALSE(FileClose(INVALID_HFILE));

  h = openRW(path, FileDisposition::OpenAlways);  // keeps the contents
  EXPECT_TRUE(FileGetSize(h, &size));
  EXPECT_EQ(size, 5);
  FileClose(h);
  h = openRW(path, FileDisposition::CreateAlways);  // empties
  EXPECT_TRUE(FileGetSize(h, &size));
  EXPECT_EQ(size, 0);
  FileClose(h);
  writeWholeFile(path, "again");
  h = FileOpen(path, FileAccess::Read, FileShare::ReadWrite, FileDisposition::CreateAlways);  // a reader too
  EXPECT_TRUE(FileGetSize(h, &size));
  EXPECT_EQ(size, 0);
  FileClose(h);
}

// A whole file is read into memory of its own: every byte from the first,
// whatever the file pointer; a private copy that a later change to the file
// does not reach; and nothing at all when the file is no regular one or its
// size is not what it says.
TEST(HandleFile, ReadAllTakesTheWholeFileOrNothing) {
  ScratchDir dir;
  const std::string path = dir / "whole.bin";
  // Small files, and large ones on huge pages: whole ones, one with a few
  // small pages after its huge one, one with a byte past its second.
  constexpr size_t kHuge = size_t{2} << 20;
  FileContents moved;
  for (const size_t length : {size_t{3 * 4096 + 5}, kHuge, kHuge + 4097, 2 * kHuge + 1}) {
    SCOPED_TRACE(length);
    std::string bytes;
    for (size_t i = 0; i < length; ++i) bytes += static_cast<char>(i * 7 + i / 4096);
    writeWholeFile(path, bytes);
    HFILE h = FileOpen(path, FileAccess::Read, FileShare::ReadWrite, FileDisposition::OpenExisting);
    ASSERT_NE(h, INVALID_HFILE);
    ASSERT_TRUE(FileSeek(h, 100, FileOrigin::Begin, nullptr));
    FileContents contents;
    ASSERT_TRUE(FileReadAll(h, &contents));
    FileClose(h);
    ASSERT_EQ(contents.size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(contents.data()), contents.size()), bytes);
    writeWholeFile(path, std::string(bytes.size(), 'z'));
    EXPECT_EQ(contents.data()[1], 7);
    contents.data()[1] = 'w';  // writable, to its last byte
    contents.data()[length - 1] = 'e';
    moved = std::move(contents);
    EXPECT_EQ(contents.size(), 0u);
    EXPECT_EQ(moved.data()[1], 'w');
    EXPECT_EQ(moved.data()[length - 1], 'e');
  }

  writeWholeFile(path, "");
  HFILE h = FileOpen(path, FileAccess::Read, FileShare::ReadWrite, FileDisposition::OpenExisting);
  EXPECT_TRUE(FileReadAll(h, &moved));
  EXPECT_EQ(moved.size(), 0u);
  EXPECT_EQ(moved.data(), nullptr);
  FileClose(h);

  struct Refused {
    const char* path;
    int err;
  };
  // /proc gives a size of 0 for a file with text (it "grows" as it is
  // read); sysfs gives 4096 for a few bytes (it "shrinks").
  const Refused refused[] = {
      {"/dev/null", EINVAL}, {"/proc/self/status", EAGAIN}, {"/sys/kernel/mm/transparent_hugepage/enabled", EAGAIN}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.path);
    h = FileOpen(r.path, FileAccess::Read, FileShare::ReadWrite, FileDisposition::OpenExisting);
    if (h == INVALID_HFILE) continue;  // not on this system
    FileContents held;
    writeWholeFile(path, "old");
    const HFILE old = FileOpen(path, FileAccess::Read, FileShare::ReadWrite, FileDisposition::OpenExisting);
    ASSERT_TRUE(FileReadAll(old, &held));
    FileClose(old);
    errno = 0;
    EXPECT_FALSE(FileReadAll(h, &held));
    EXPECT_EQ(errno, r.err);
    EXPECT_EQ(held.size(), 0u);  // what it held is gone too
    FileClose(h);
  }
}

TEST(HandleFile, NoFollowRefusesALinkAsTheLastComponentInEveryDisposition) {
  namespace fs = std::filesystem;
  ScratchDir dir;
  writeWholeFile(dir / "target", "kept");
  fs::create_symlink(dir / "target", dir / "link");
  fs::create_symlink(dir / "absent", dir / "dangling");
  const struct {
    FileAccess access;
    FileDisposition disposition;
  } opens[] = {{FileAccess::Read, FileDisposition::OpenExisting},
               {FileAccess::ReadWrite, FileDisposition::OpenAlways},
               {FileAccess::Write, FileDisposition::CreateAlways},
               {FileAccess::Read, FileDisposition::CreateAlways}};
  for (const auto& o : opens) {
    for (const char* name : {"link", "dangling"}) {
      errno = 0;
      EXPECT_EQ(FileOpen(dir / name, o.access, FileShare::ReadWrite, o.disposition, FileOption::NoFollow),
                INVALID_HFILE)
          << name << " " << static_cast<int>(o.disposition);
      EXPECT_EQ(errno, ELOOP);
    }
  }
  EXPECT_EQ(readWholeFile(dir / "target"), "kept") << "never emptied through the link";
  EXPECT_FALSE(fs::exists(dir / "absent")) << "never created through the link";

  // Without the option a link is followed; with it a link higher up is too.
  const HFILE followed = FileOpen(dir / "link", FileAccess::Read, FileShare::ReadWrite, FileDisposition::OpenExisting);
  ASSERT_NE(followed, INVALID_HFILE);
  FileClose(followed);
  fs::create_directories(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "dirlink");
  const HFILE below = FileOpen(dir / "dirlink/new", FileAccess::Write, FileShare::ReadWrite,
                               FileDisposition::CreateAlways, FileOption::NoFollow);
  ASSERT_NE(below, INVALID_HFILE);
  FileClose(below);
  EXPECT_TRUE(fs::exists(dir / "real/new"));
}

// A save through a link writes the file the link leads to: relative links
// are read from their own folder, a chain is followed to its end (a missing
// file too), a loop is refused.
TEST(Paths, LinkTargetsFollowChainsToTheirEnd) {
  namespace fs = std::filesystem;
  ScratchDir dir;
  fs::create_directories(dir / "real");
  writeWholeFile(dir / "real/file", "x");
  fs::create_symlink("real/file", dir / "link");
  fs::create_symlink("link", dir / "chain");
  fs::create_symlink(dir / "real/new", dir / "dangling");
  fs::create_symlink("../link", dir / "real/up");
  fs::create_symlink("b", dir / "a");
  fs::create_symlink("a", dir / "b");
  const std::string d = dir.path();
  const struct {
    std::string path;
    std::string target;
  } cases[] = {{d + "/real/file", d + "/real/file"}, {d + "/chain", d + "/real/file"},
               {d + "\\link", d + "/real/file"},     {d + "/dangling", d + "/real/new"},
               {d + "/real/up", d + "/real/file"},   {d + "/missing", d + "/missing"}};
  for (const auto& c : cases) {
    std::string target;
    EXPECT_TRUE(FileLinkTarget(c.path, &target)) << c.path;
    EXPECT_EQ(fs::path(target).lexically_normal(), fs::path(c.target).lexically_normal()) << c.path;
  }
  std::string target;
  errno = 0;
  EXPECT_FALSE(FileLinkTarget(d + "/a", &target));
  EXPECT_EQ(errno, ELOOP);
}

TEST(HandleFile, OwnerOnlyCreatesAPrivateFileAndLeavesAnExistingOneAlone) {
  ScratchDir dir;
  const mode_t previous = umask(0);
  const auto modeOf = [](const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 07777u;
  };
  const HFILE own = FileOpen(dir / "own", FileAccess::Write, FileShare::ReadWrite, FileDisposition::CreateAlways,
                             FileOption::OwnerOnly | FileOption::NoFollow);
  const HFILE plain = FileOpen(dir / "plain", FileAccess::Write, FileShare::ReadWrite, FileDisposition::OpenAlways);
  umask(previous);
  ASSERT_NE(own, INVALID_HFILE);
  ASSERT_NE(plain, INVALID_HFILE);
  FileClose(own);
  FileClose(plain);
  EXPECT_EQ(modeOf(dir / "own"), 0600u);
  EXPECT_EQ(modeOf(dir / "plain"), 0666u) << "the umask alone decides without the option";

  // An existing file keeps its mode: the option is about creation.
  const HFILE again = FileOpen(dir / "plain", FileAccess::Write, FileShare::ReadWrite, FileDisposition::CreateAlways,
                               FileOption::OwnerOnly);
  ASSERT_NE(again, INVALID_HFILE);
  FileClose(again);
  EXPECT_EQ(modeOf(dir / "plain"), 0666u);
}

TEST(HandleFile, ShareModesKeepOutConflictingOpens) {
  ScratchDir dir;
  const std::string path = dir / "lex.txt";
  writeWholeFile(path, "contents");
  const auto open = [&](FileAccess a, FileShare s, FileDisposition d = FileDisposition::OpenExisting) {
    return FileOpen(path, a, s, d);
  };
  const HFILE reader1 = open(FileAccess::Read, FileShare::Read);
  const HFILE reader2 = open(FileAccess::Read, FileShare::Read);
  EXPECT_NE(reader1, INVALID_HFILE);
  EXPECT_NE(reader2, INVALID_HFILE);
  errno = 0;
  EXPECT_EQ(open(FileAccess::Write, FileShare::Write, FileDisposition::CreateAlways), INVALID_HFILE);
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_EQ(readWholeFile(path), "contents");  // the refused open truncated nothing
  const HFILE relaxed = open(FileAccess::ReadWrite, FileShare::ReadWrite);
  EXPECT_NE(relaxed, INVALID_HFILE);
  FileClose(relaxed);
  FileClose(reader1);
  FileClose(reader2);

  const HFILE writer = open(FileAccess::Write, FileShare::Write, FileDisposition::CreateAlways);
  ASSERT_NE(writer, INVALID_HFILE);
  EXPECT_EQ(open(FileAccess::Read, FileShare::Read), INVALID_HFILE);
  FileClose(writer);
  const HFILE again = open(FileAccess::Read, FileShare::Read);
  EXPECT_NE(again, INVALID_HFILE);
  FileClose(again);
}

TEST(HandleFile, RangeLocksExcludeAnotherProcess) {
  ScratchDir dir;
  const std::string path = dir / "locked.bin";
  const HFILE h = openRW(path);
  ASSERT_NE(h, INVALID_HFILE);
  ASSERT_TRUE(FileLockRange(h, 10, 10));
  EXPECT_TRUE(FileLockRange(h, 0, 0));  // nothing to lock

  // 1: [15, 16) is refused, 2: [30, 40) is granted, 4: another handle of the child is refused too.
  const auto tryInChild = [&] {
    return inChild([&] {
      const HFILE mine = openRW(path);
      int result = 0;
      if (!FileLockRange(mine, 15, 1)) result |= 1;
      if (FileLockRange(mine, 30, 10)) result |= 2;
      const HFILE other = openRW(path);
      if (!FileLockRange(other, 30, 1)) result |= 4;
      return result;
    });
  };
  EXPECT_EQ(tryInChild(), 7);
  ASSERT_TRUE(FileUnlockRange(h, 10, 10));
  EXPECT_EQ(tryInChild(), 6);  // [15, 16) is free now

  // A second handle of this process is another holder too.
  ASSERT_TRUE(FileLockRange(h, 100, 1));
  const HFILE second = openRW(path);
  EXPECT_FALSE(FileLockRange(second, 100, 1));
  // A read-only handle holds a shared lock: other readers share it, writers are kept out.
  const HFILE readerA = FileOpen(path, FileAccess::Read, FileShare::ReadWrite, FileDisposition::OpenExisting);
  const HFILE readerB = FileOpen(path, FileAccess::Read, FileShare::ReadWrite, FileDisposition::OpenExisting);
  EXPECT_TRUE(FileLockRange(readerA, 200, 1));
  EXPECT_TRUE(FileLockRange(readerB, 200, 1));
  EXPECT_FALSE(FileLockRange(second, 200, 1));
  for (HFILE f : {readerA, readerB, second, h}) FileClose(f);
}

TEST(WindowsDirectory, FromTheEnvironmentAndCreated) {
  ScratchDir dir;
  const char* oldWin = getenv("PRL470_WINDIR");
  const std::string savedWin = oldWin ? oldWin : "";
  setenv("PRL470_WINDIR", (dir / "win\\dir").c_str(), 1);
  EXPECT_EQ(WindowsDirectory(), dir / "win/dir");
  struct stat st;
  EXPECT_EQ(stat((dir / "win/dir").c_str(), &st), 0);

  unsetenv("PRL470_WINDIR");
  setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  const std::string expected = dir / "state/parlora-470";
  EXPECT_EQ(WindowsDirectory(), expected);
  char small[4];
  EXPECT_EQ(GetWindowsDirectoryA(small, sizeof small), expected.size() + 1);
  char buf[512];
  EXPECT_EQ(GetWindowsDirectoryA(buf, sizeof buf), expected.size());
  EXPECT_EQ(std::string(buf), expected);
  unsetenv("XDG_STATE_HOME");
  if (oldWin) setenv("PRL470_WINDIR", savedWin.c_str(), 1);
}
