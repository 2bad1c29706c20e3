// User lexicons when memory runs out: a load, a save and the resource
// manager's lexicon getters fail cleanly, change nothing and leak nothing.
//
// Allocations fail on demand (failing_new.h).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "failing_new.h"
#include "resmgr.h"
#include "runtime_fixture.h"
#include "ulex.h"

namespace {

using failing_new::FailEachAllocation;
using Entries = std::map<std::string, std::string>;

Entries EntriesOf(const CTTSUlexResource &lexicon) {
  Entries entries;
  lexicon.ForEachEntry(
      [&entries](const CRefString &word, const CRefString &translation) { entries[word.Text()] = translation.Text(); });
  return entries;
}

class UlexMemoryTest : public rtest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    path_ = Path("big.ulx");
    std::string body = "ULEX Name=x Language=1033\r\n";
    for (int i = 0; i < 60; ++i) body += "word" + std::to_string(i) + "\ttranslation " + std::to_string(i) + "\r\n";
    rtest::WriteAll(path_, body);
    // Whatever the process log and the registry set up on first use is set
    // up before the counting starts.
    CTTSUlexResource warm(path_.c_str(), 1033);
    ASSERT_TRUE(warm.Load());
    ASSERT_TRUE(warm.Save());
  }

  std::string path_;
};

TEST_F(UlexMemoryTest, ALoadThatRunsOutOfMemoryChangesNothing) {
  CTTSUlexResource lexicon(path_.c_str(), 1033);
  ASSERT_TRUE(lexicon.CreateEntry("edited", "e"));
  const int allocations = FailEachAllocation([&] { return lexicon.Load() != FALSE; },
                                             [&](bool ok) {
                                               EXPECT_FALSE(ok);
                                               EXPECT_EQ(EntriesOf(lexicon), (Entries{{"edited", "e"}}));
                                               EXPECT_TRUE(lexicon.IsModified());
                                               EXPECT_NE(lexicon.GetError().Find("out of memory"), -1);
                                             });
  EXPECT_GT(allocations, 0);
  EXPECT_EQ(lexicon.GetEntryCount(), 60);
  EXPECT_FALSE(lexicon.IsModified());
}

TEST_F(UlexMemoryTest, ASaveThatRunsOutOfMemoryLeavesTheFile) {
  CTTSUlexResource lexicon(path_.c_str(), 1033);
  ASSERT_TRUE(lexicon.Load());
  ASSERT_TRUE(lexicon.CreateEntry("added", "a"));
  const std::string before = rtest::ReadAll(path_);
  FailEachAllocation([&] { return lexicon.Save() != FALSE; },
                     [&](bool ok) {
                       EXPECT_FALSE(ok);
                       EXPECT_EQ(rtest::ReadAll(path_), before);
                       EXPECT_TRUE(lexicon.IsModified());
                     });
  EXPECT_NE(rtest::ReadAll(path_), before);
}

TEST_F(UlexMemoryTest, TheManagerKeepsNoHalfMadeLexicon) {
  // The lexicon itself may fail to be made, or to load or save; what its
  // constructor asks of the registry is the registry's own matter.
  const long before = failing_new::Count();
  { CTTSUlexResource probe(path_.c_str(), 1033); }
  const long construction = failing_new::Count() - before;
  CTTSResourceManager manager;
  FailEachAllocation(
      [&] {
        CTTSUlexResource *lexicon = manager.GetUlexResource(1033, path_.c_str());
        if (!lexicon) return false;
        EXPECT_EQ(lexicon->GetEntryCount(), 60);
        manager.RemoveResource(lexicon);
        return true;
      },
      [&](bool ok) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(manager.GetResourceCount(), 0);
      },
      construction);
  const std::string created = Path("new.ulx");
  FailEachAllocation(
      [&] {
        CTTSUlexResource *lexicon = manager.CreateUlexResource(1033, created.c_str());
        if (!lexicon) return false;
        manager.RemoveResource(lexicon);
        return true;
      },
      [&](bool ok) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(manager.GetResourceCount(), 0);
      },
      construction);
}

}  // namespace
