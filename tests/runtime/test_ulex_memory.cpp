// User lexicons when memory runs out: a load, a save and the resource
// manager's lexicon getters fail cleanly, change nothing and leak nothing.
//
// The test program's operator new is replaced here: on a thread that asks for
// it, the n-th allocation from then on fails (every other allocation, and
// every other thread, is served by malloc as usual).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "resmgr.h"
#include "runtime_fixture.h"
#include "ulex.h"

namespace {

thread_local long t_failIn = -1;  // allocations left before the one that fails; -1: none fails
thread_local bool t_failed = false;
thread_local long t_count = 0;  // allocations asked for on this thread
std::atomic<long> g_live{0};    // blocks of operator new not yet given back

void *Allocate(size_t n, bool nothrow) {
  ++t_count;
  if (t_failIn >= 0 && t_failIn-- == 0) {
    t_failed = true;
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  void *p = std::malloc(n ? n : 1);
  if (!p) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  g_live.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void Release(void *p) {
  if (!p) return;
  g_live.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

void *operator new(size_t n) { return Allocate(n, false); }
void *operator new[](size_t n) { return Allocate(n, false); }
void *operator new(size_t n, const std::nothrow_t &) noexcept { return Allocate(n, true); }
void *operator new[](size_t n, const std::nothrow_t &) noexcept { return Allocate(n, true); }
void operator delete(void *p) noexcept { Release(p); }
void operator delete[](void *p) noexcept { Release(p); }
void operator delete(void *p, size_t) noexcept { Release(p); }
void operator delete[](void *p, size_t) noexcept { Release(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { Release(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { Release(p); }

namespace {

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

  // Runs `step` with its n-th allocation failing, for n = 0, 1, ... until a
  // run needs fewer allocations; `check` sees each failed run's result.
  // Allocations 1 to `skip` are left alone.
  template <class Step, class Check>
  int FailEachAllocation(Step step, Check check, long skip = 0) {
    for (long n = 0; n < 100000; n = n == 0 && skip > 0 ? skip + 1 : n + 1) {
      const long live = g_live.load();
      t_failed = false;
      t_failIn = n;
      const bool ok = step();
      t_failIn = -1;
      const long kept = g_live.load() - live;
      if (!t_failed) {
        EXPECT_TRUE(ok);
        return static_cast<int>(n);
      }
      SCOPED_TRACE("allocation " + std::to_string(n) + " failed");
      EXPECT_EQ(kept, 0);
      check(ok);
    }
    ADD_FAILURE() << "never ran to its end";
    return 0;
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
  const long before = t_count;
  { CTTSUlexResource probe(path_.c_str(), 1033); }
  const long construction = t_count - before;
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
