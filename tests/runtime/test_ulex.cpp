// User lexicons: the file format, entries, saving that never destroys the
// old file, refused files, and the default lexicon per language.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "refstring.h"
#include "registry/registry.h"
#include "resmgr.h"
#include "runtime_fixture.h"
#include "stringmap.h"
#include "ulex.h"

namespace {

using namespace std::string_literals;
using rtest::ReadAll;
using rtest::WriteAll;
using Entries = std::map<std::string, std::string>;

Entries EntriesOf(const CTTSUlexResource& lexicon) {
  Entries entries;
  lexicon.ForEachEntry(
      [&entries](const CRefString& word, const CRefString& translation) { entries[word.Text()] = translation.Text(); });
  return entries;
}

std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class UlexTest : public rtest::TempDirTest {
 protected:
  // Lexicon files go to a directory of their own, so that a test sees every
  // file a save leaves there.
  void SetUp() override {
    TempDirTest::SetUp();
    lexDir_ = dir_ / "lex";
    std::filesystem::create_directories(lexDir_);
  }
  std::string LexPath(const std::string& name) const { return (lexDir_ / name).string(); }

  // A lexicon file of `body` under `name`, loaded.
  std::unique_ptr<CTTSUlexResource> LoadFile(const std::string& name, const std::string& body, BOOL* loaded = nullptr) {
    WriteAll(LexPath(name), body);
    auto lexicon = std::make_unique<CTTSUlexResource>(LexPath(name).c_str(), 1033);
    BOOL ok = lexicon->Load();
    if (loaded)
      *loaded = ok;
    else
      EXPECT_TRUE(ok) << lexicon->GetError().Text();
    return lexicon;
  }
  std::filesystem::path lexDir_;
};

TEST_F(UlexTest, SaveWritesTheHeaderAndOneCrLfLinePerEntry) {
  const std::string path = LexPath("my.ulx");
  CTTSUlexResource lexicon(path.c_str(), 1053);
  ASSERT_TRUE(lexicon.CreateEntry("hello", "h'lo"));
  EXPECT_TRUE(lexicon.IsModified());
  ASSERT_TRUE(lexicon.Save()) << lexicon.GetError().Text();
  EXPECT_FALSE(lexicon.IsModified());
  EXPECT_EQ(ReadAll(path), "ULEX Name=" + path + " Language=1053\r\nhello\th'lo\r\n");
  EXPECT_EQ(FilesIn(lexDir_), (std::vector<std::string>{"my.ulx"}));  // no temporary file left
}

TEST_F(UlexTest, NamesOfThePath) {
  EXPECT_STREQ(CTTSUlexResource("D:\\Lex\\my.ulx", 1053).GetFileName().Text(), "my.ulx");
  EXPECT_STREQ(CTTSUlexResource("/home/u/lex/my.plx", 1053).GetFileName().Text(), "my.plx");
  EXPECT_STREQ(CTTSUlexResource("my.ulx", 1053).GetFileName().Text(), "");
  CTTSUlexResource lexicon("D:\\Lex\\my.ulx", 29);
  EXPECT_STREQ(lexicon.GetName(), "D:\\Lex\\my.ulx");
  EXPECT_EQ(lexicon.GetLangId(), 29);
  lexicon.CreateEntry("a", "b");
  lexicon.Unload();
  EXPECT_STREQ(lexicon.GetName(), kUlexNone);
  EXPECT_EQ(lexicon.GetEntryCount(), 0);
  EXPECT_FALSE(lexicon.IsModified());
  EXPECT_FALSE(lexicon.Load());  // "<none>" names no file
  EXPECT_FALSE(lexicon.Save());
}

// The lines of a lexicon file, with each rule of reading in one file.
TEST_F(UlexTest, LoadReadsTheLinesOfTheFile) {
  auto lexicon = LoadFile("rules.ulx",
                          "ULEX Name=whatever Language=7\r\n"
                          "plain\tp l a n\r\n"
                          "blanks   \r\n"      // only blanks after the word: empty translation
                          "spaced  a b  \r\n"  // outer blanks go, the inner one stays
                          "   indented\tin\r\n"
                          "\r\n"
                          "  \t \r\n"
                          "lonely\r\n"  // no separator after the word: skipped
                          "ULEX\tsecond header is an entry\r\n"
                          "twice\tfirst\r\n"
                          "twice\tsecond\n"   // a bare LF ends a line too
                          "cr\tonly\r"        // and so does a bare CR
                          "tabbed\ta\tb\r\n"  // a tab inside the translation stays
                          "last\tno line end");
  EXPECT_EQ(EntriesOf(*lexicon), (Entries{{"plain", "p l a n"},
                                          {"blanks", ""},
                                          {"spaced", "a b"},
                                          {"indented", "in"},
                                          {"ULEX", "second header is an entry"},
                                          {"twice", "second"},
                                          {"cr", "only"},
                                          {"tabbed", "a\tb"},
                                          {"last", "no line end"}}));
  EXPECT_FALSE(lexicon->IsModified());
}

// Only a first line that begins with "ULEX", exactly and before any trimming,
// is the header.
TEST_F(UlexTest, HeaderLineChecks) {
  const struct {
    const char* body;
    Entries entries;
  } cases[] = {
      {"ULEX Name=x Language=9\r\nword\tw\r\n", {{"word", "w"}}},
      {"word\tw\r\nnext\tn\r\n", {{"word", "w"}, {"next", "n"}}},  // no header: the first line is an entry
      {"ulex\tlower case\r\n", {{"ulex", "lower case"}}},
      {" ULEX\tindented\r\n", {{"ULEX", "indented"}}},
      {"ULEX\tx\r\n", {}},
      {"ULEX Name=x Language=9\r\n", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(EntriesOf(*LoadFile("h.ulx", c.body)), c.entries);
  }
}

TEST_F(UlexTest, SaveAndLoadRoundTrip) {
  const std::string path = LexPath("round.ulx");
  Entries entries;
  CTTSUlexResource lexicon(path.c_str(), 1030);
  for (int i = 0; i < 40; ++i) entries["word" + std::to_string(i)] = "w " + std::to_string(i) + " #\"x\"";
  entries
      ["\xE6"
       "ble\xF8"] = "\xC6 b l \xD8";  // letters of the code page above 127
  entries["tab"] = "a\tb";
  entries["empty"] = "";
  for (const auto& [word, translation] : entries) ASSERT_TRUE(lexicon.CreateEntry(word.c_str(), translation.c_str()));
  ASSERT_TRUE(lexicon.Save()) << lexicon.GetError().Text();

  const std::string bytes = ReadAll(path);
  size_t crlf = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(bytes[i - 1], '\r');
      ++crlf;
    }
  }
  EXPECT_EQ(crlf, entries.size() + 1);

  CTTSUlexResource again(path.c_str(), 1030);
  ASSERT_TRUE(again.Load()) << again.GetError().Text();
  EXPECT_EQ(EntriesOf(again), entries);
}

TEST_F(UlexTest, LookupIsExactThenLowerCase) {
  CTTSUlexResource lexicon(LexPath("l.ulx").c_str(), 1033);
  lexicon.CreateEntry("hello", "h'lo");
  lexicon.CreateEntry("Bye", "b'ai");
  lexicon.CreateEntry("ten", "0123456789");
  char buffer[256];
  EXPECT_TRUE(lexicon.GetEntry("Hello", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "h'lo");
  EXPECT_TRUE(lexicon.GetEntry("HELLO", buffer, sizeof buffer));
  EXPECT_STREQ(lexicon.GetLastFound().Text(), "h'lo");
  EXPECT_TRUE(lexicon.GetEntry("Bye", nullptr, 0));
  EXPECT_FALSE(lexicon.GetEntry("bye", buffer, sizeof buffer));  // an upper-case entry needs its own case
  EXPECT_STREQ(lexicon.GetLastFound().Text(), "");
  EXPECT_FALSE(lexicon.GetEntry("", buffer, sizeof buffer));
  EXPECT_FALSE(lexicon.GetEntry(nullptr, buffer, sizeof buffer));

  char small[8];
  std::memset(small, 'x', sizeof small);
  EXPECT_TRUE(lexicon.GetEntry("ten", small, 4));
  EXPECT_EQ(std::string(small, 4), std::string("012\0", 4));
  EXPECT_EQ(small[4], 'x');  // nothing beyond the size given
}

// A word or translation the file could not hold is refused.
TEST_F(UlexTest, CreateEntryRefusesWhatTheFileCannotHold) {
  CTTSUlexResource lexicon(LexPath("c.ulx").c_str(), 1033);
  const struct {
    const char* word;
    const char* translation;
    BOOL ok;
  } cases[] = {
      {"word", "w e r d", TRUE}, {"word", "", TRUE},
      {"word", nullptr, TRUE},   {"", "x", FALSE},
      {nullptr, "x", FALSE},     {"two words", "x", FALSE},
      {"tab\tword", "x", FALSE}, {"line\nend", "x", FALSE},
      {"cr\rx", "x", FALSE},     {"\vlead", "x", FALSE},
      {"word", "a\nb", FALSE},   {"word", "a\rb", FALSE},
      {"in\vside", "x", TRUE},   {"word", "tab\tinside", TRUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.word ? c.word : "(null)") + " / " + (c.translation ? c.translation : "(null)"));
    EXPECT_EQ(lexicon.CreateEntry(c.word, c.translation), c.ok);
  }
  EXPECT_EQ(EntriesOf(lexicon), (Entries{{"word", "tab\tinside"}, {"in\vside", "x"}}));
}

TEST_F(UlexTest, DeletingTheLastEntryReleasesTheMap) {
  CTTSUlexResource lexicon(LexPath("d.ulx").c_str(), 1033);
  EXPECT_FALSE(lexicon.DeleteEntry("only"));  // empty map
  ASSERT_TRUE(lexicon.CreateEntry("only", "o"));
  ASSERT_TRUE(lexicon.Save());
  EXPECT_FALSE(lexicon.DeleteEntry("Only"));  // exact
  EXPECT_FALSE(lexicon.DeleteEntry(""));
  EXPECT_FALSE(lexicon.IsModified());
  EXPECT_TRUE(lexicon.DeleteEntry("only"));
  EXPECT_TRUE(lexicon.IsModified());
  EXPECT_EQ(lexicon.GetEntryCount(), 0);
  EXPECT_FALSE(lexicon.GetEntry("only", nullptr, 0));
  EXPECT_TRUE(lexicon.CreateEntry("again", "a"));
  EXPECT_EQ(EntriesOf(lexicon), (Entries{{"again", "a"}}));
}

// A disk that fills up while the lexicon is written: the write fails half-way
// (the file size limit stands in for the full disk) and the old file stays
// whole, with no temporary file left beside it.
TEST_F(UlexTest, ASaveThatFailsHalfWayLeavesTheOldFileWhole) {
  const std::string path = LexPath("full.ulx");
  CTTSUlexResource lexicon(path.c_str(), 1033);
  lexicon.CreateEntry("keep", "k");
  ASSERT_TRUE(lexicon.Save());
  const std::string original = ReadAll(path);
  for (int i = 0; i < 2000; ++i)
    lexicon.CreateEntry(("word" + std::to_string(i)).c_str(), "a translation of some length");

  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previousSignal = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const BOOL saved1 = lexicon.Save();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previousSignal);

  EXPECT_FALSE(saved1);
  EXPECT_NE(lexicon.GetError().Find("cannot write"), -1) << lexicon.GetError().Text();
  EXPECT_EQ(ReadAll(path), original);
  EXPECT_EQ(FilesIn(lexDir_), (std::vector<std::string>{"full.ulx"}));
  EXPECT_TRUE(lexicon.IsModified());
  EXPECT_EQ(lexicon.GetEntryCount(), 2001);

  ASSERT_TRUE(lexicon.Save());  // room again: the next save goes through
  CTTSUlexResource reloaded(path.c_str(), 1033);
  ASSERT_TRUE(reloaded.Load());
  EXPECT_EQ(reloaded.GetEntryCount(), 2001);
}

// Saving through a symbolic link writes the file it leads to; the new file
// keeps the old one's permissions and, where the process may, its owner.
TEST_F(UlexTest, ASaveKeepsLinksPermissionsAndOwners) {
  namespace fs = std::filesystem;
  fs::create_directories(lexDir_ / "real");
  const std::string target = LexPath("real/my.ulx");
  WriteAll(target, "ULEX Name=x Language=1033\r\nold\to\r\n");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(target.c_str(), 1234, 1235), 0);
  }
  fs::create_symlink("real/my.ulx", lexDir_ / "link.ulx");
  fs::create_symlink("link.ulx", lexDir_ / "chain.ulx");
  fs::create_symlink("real/new.ulx", lexDir_ / "dangling.ulx");

  struct Case {
    const char* saved;    // the path the lexicon has
    const char* written;  // the file that must hold the entries
  };
  const Case cases[] = {{"link.ulx", "real/my.ulx"}, {"chain.ulx", "real/my.ulx"}, {"dangling.ulx", "real/new.ulx"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    CTTSUlexResource lexicon(LexPath(c.saved).c_str(), 1033);
    ASSERT_TRUE(lexicon.CreateEntry("moon", c.saved));
    ASSERT_TRUE(lexicon.Save()) << lexicon.GetError().Text();
    EXPECT_TRUE(fs::is_symlink(LexPath(c.saved)));
    EXPECT_EQ(ReadAll(LexPath(c.written)),
              "ULEX Name=" + LexPath(c.saved) + " Language=1033\r\nmoon\t" + c.saved + "\r\n");
  }
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 1235u);
  }
  EXPECT_EQ(FilesIn(lexDir_ / "real"), (std::vector<std::string>{"my.ulx", "new.ulx"}));
  EXPECT_EQ(FilesIn(lexDir_), (std::vector<std::string>{"chain.ulx", "dangling.ulx", "link.ulx", "real"}));
}

// A file the process may not write is not replaced (the superuser counts a
// file without any write permission as read-only), and a loop of links is
// refused.
TEST_F(UlexTest, ASaveLeavesReadOnlyFilesAndLinkLoopsAlone) {
  const std::string path = LexPath("locked.ulx");
  const std::string original = "ULEX Name=x Language=1033\r\nold\to\r\n";
  WriteAll(path, original);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  CTTSUlexResource locked(path.c_str(), 1033);
  locked.CreateEntry("new", "n");
  EXPECT_FALSE(locked.Save());
  EXPECT_NE(locked.GetError().Find("cannot write"), -1) << locked.GetError().Text();
  EXPECT_EQ(ReadAll(path), original);
  EXPECT_TRUE(locked.IsModified());

  std::filesystem::create_symlink("b.ulx", lexDir_ / "a.ulx");
  std::filesystem::create_symlink("a.ulx", lexDir_ / "b.ulx");
  CTTSUlexResource looped(LexPath("a.ulx").c_str(), 1033);
  looped.CreateEntry("new", "n");
  EXPECT_FALSE(looped.Save());
  EXPECT_NE(looped.GetError().Find("cannot follow the link"), -1) << looped.GetError().Text();
  EXPECT_EQ(FilesIn(lexDir_), (std::vector<std::string>{"a.ulx", "b.ulx", "locked.ulx"}));
}

// Entries are written bucket by bucket (the text hash modulo 17, ascending),
// each bucket's most recent entry first.
TEST_F(UlexTest, ASavedFileListsTheEntriesInTheMapsOrder) {
  const std::string path = LexPath("order.ulx");
  CTTSUlexResource lexicon(path.c_str(), 1033);
  std::vector<std::pair<uint32_t, std::string>> expected;  // (bucket, word), most recent first
  for (int i = 0; i < 40; ++i) {
    const std::string word = "w" + std::to_string(i * 7);
    ASSERT_TRUE(lexicon.CreateEntry(word.c_str(), "t"));
    expected.insert(expected.begin(), {HashText(word.c_str()) % StringMap::kBucketCount, word});
  }
  ASSERT_TRUE(lexicon.CreateEntry("w0", "again"));  // a replacement keeps its place
  std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string body = "ULEX Name=" + path + " Language=1033\r\n";
  for (const auto& e : expected) body += e.second + "\t" + (e.second == "w0" ? "again" : "t") + "\r\n";
  ASSERT_TRUE(lexicon.Save());
  EXPECT_EQ(ReadAll(path), body);
}

TEST_F(UlexTest, ASaveIntoAMissingDirectoryFailsCleanly) {
  CTTSUlexResource lexicon(LexPath("no/such/dir/x.ulx").c_str(), 1033);
  lexicon.CreateEntry("a", "b");
  EXPECT_FALSE(lexicon.Save());
  EXPECT_NE(lexicon.GetError().Find("cannot create"), -1) << lexicon.GetError().Text();
  EXPECT_TRUE(lexicon.IsModified());
}

// A file that is not a lexicon text file, or cannot be read, is refused
// with a reason, and the lexicon in memory stays as it was.
TEST_F(UlexTest, RefusedFilesChangeNothing) {
  auto lexicon = LoadFile("good.ulx", "ULEX Name=x Language=1033\r\nkeep\tk\r\n");
  lexicon->CreateEntry("edited", "e");

  const std::string path = LexPath("good.ulx");
  const struct {
    std::string body;  // empty: the file is removed
    const char* reason;
  } cases[] = {
      {"ULEX Name=x Language=1033\r\nbin\tary\0data\r\n"s, "line 2 holds a zero byte"},
      {"\x7F"
       "ELF\2\1\1\0\0\0"s,
       "line 1 holds a zero byte"},
      {"", "cannot open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    std::filesystem::remove(path);
    if (!c.body.empty()) WriteAll(path, c.body);
    EXPECT_FALSE(lexicon->Load());
    EXPECT_NE(lexicon->GetError().Find(c.reason), -1) << lexicon->GetError().Text();
    EXPECT_EQ(EntriesOf(*lexicon), (Entries{{"keep", "k"}, {"edited", "e"}}));
    EXPECT_TRUE(lexicon->IsModified());
  }

  // Too large to be a lexicon (a sparse file, so nothing is written).
  WriteAll(path, "");
  std::filesystem::resize_file(path, kUlexMaxFileBytes + 1);
  EXPECT_FALSE(lexicon->Load());
  EXPECT_NE(lexicon->GetError().Find("larger than"), -1) << lexicon->GetError().Text();
  EXPECT_EQ(lexicon->GetEntryCount(), 2);

  // A directory is no file.
  CTTSUlexResource directory(lexDir_.c_str(), 1033);
  EXPECT_FALSE(directory.Load());
}

// The lexicon dialog edits a lexicon while synthesis looks words up in it.
TEST_F(UlexTest, EditsAndLookupsOnTwoThreads) {
  CTTSUlexResource lexicon(LexPath("t.ulx").c_str(), 1033);
  std::atomic<bool> done{false};
  std::thread editor([&] {
    for (int i = 0; i < 3000; ++i) {
      lexicon.CreateEntry("word", "w");  // the map is built again ...
      lexicon.DeleteEntry("word");       // ... and released with its last entry
    }
    done = true;
  });
  char buffer[256];
  int found = 0;
  while (!done) found += lexicon.GetEntry("Word", buffer, sizeof buffer) ? 1 : 0;
  editor.join();
  EXPECT_EQ(lexicon.GetEntryCount(), 0);
  (void)found;
}

// ---- the default lexicon per language ----

class UlexDefaultTest : public UlexTest {
 protected:
  std::string QueryDefault(LANGID langId) {
    char buffer[kMaxPath];
    std::memset(buffer, 'x', sizeof buffer);
    return manager.GetUlexDefault(langId, buffer) ? buffer : "(none)";
  }
  CTTSResourceManager manager;
};

TEST_F(UlexDefaultTest, ALexiconMakesSureTheLexiconKeyExists) {
  EXPECT_EQ(ReadAll(machineReg_).find("Lexicon"), std::string::npos);
  CTTSUlexResource lexicon(Path("k.ulx").c_str(), 1033);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Kestrel-Parlora AB\\Parlora 470\\Lexicon", 0, KEY_READ, &key),
            0);
  if (key) RegCloseKey(key);
}

TEST_F(UlexDefaultTest, DefaultLexiconPerLanguage) {
  CTTSUlexResource lexicon(LexPath("en.ulx").c_str(), 1033);  // makes the key
  EXPECT_EQ(QueryDefault(1033), "(none)");
  EXPECT_TRUE(manager.SetUlexDefault(1033, "/lex/en.ulx"));
  EXPECT_TRUE(manager.SetUlexDefault(29, kUlexNone));
  EXPECT_FALSE(manager.SetUlexDefault(0, "/lex/zero.ulx"));
  EXPECT_FALSE(manager.SetUlexDefault(1030, nullptr));
  EXPECT_EQ(QueryDefault(1033), "/lex/en.ulx");
  EXPECT_EQ(QueryDefault(29), kUlexNone);
  EXPECT_EQ(QueryDefault(1030), "(none)");
  EXPECT_EQ(QueryDefault(0), "(none)");
  EXPECT_NE(ReadAll(machineReg_).find("\"1033\"=\"/lex/en.ulx\""), std::string::npos);
  EXPECT_TRUE(manager.SetUlexDefault(1033, "/lex/en2.ulx"));
  EXPECT_EQ(QueryDefault(1033), "/lex/en2.ulx");
}

// A registry that refuses the write is reported: the default stays as it was.
TEST_F(UlexDefaultTest, ARefusedDefaultIsReported) {
  ASSERT_TRUE(manager.SetUlexDefault(1033, "/lex/en.ulx"));
  ASSERT_EQ(::chmod(machineReg_.c_str(), 0444), 0);  // a store no one may write
  EXPECT_FALSE(manager.SetUlexDefault(1033, "/lex/other.ulx"));
  EXPECT_FALSE(manager.SetUlexDefault(1053, "/lex/sv.ulx"));
  EXPECT_EQ(QueryDefault(1033), "/lex/en.ulx");
  EXPECT_EQ(QueryDefault(1053), "(none)");
  ::chmod(machineReg_.c_str(), 0644);
}

// A value longer than the engine's 260-byte path buffers is refused: cut to
// fit, it would name another file.
TEST_F(UlexDefaultTest, DefaultTooLongForItsBufferIsRefused) {
  const std::string longPath = "/" + std::string(299, 'p');
  SetMachineRegistry("[HKEY_LOCAL_MACHINE\\Software\\Kestrel-Parlora AB\\Parlora 470\\Lexicon]\r\n\"1033\"=\"" +
                     longPath + "\"\r\n\"1053\"=\"" + std::string(kMaxPath - 1, 'q') + "\"\r\n");
  EXPECT_EQ(QueryDefault(1033), "(none)");
  EXPECT_EQ(QueryDefault(1053), std::string(kMaxPath - 1, 'q'));  // 259 characters fit
  CTTSUlexResource* lexicon = nullptr;
  EXPECT_FALSE(manager.GetUlexInstance(1033, lexicon, nullptr));
  EXPECT_FALSE(manager.GetUlexInstance(1030, lexicon, longPath.c_str()));
  EXPECT_EQ(lexicon, nullptr);
}

}  // namespace
