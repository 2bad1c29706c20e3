#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

#include "sync/sync.h"

namespace {

// Runs fn on a second thread and waits for it.
template <typename Fn>
auto OnOtherThread(Fn fn) {
  decltype(fn()) result{};
  std::thread([&] { result = fn(); }).join();
  return result;
}

TEST(SyncMutex, RecursiveForItsOwnerAndExclusiveForOthers) {
  SyncMutex mutex;
  ASSERT_TRUE(mutex.Valid());
  ASSERT_TRUE(mutex.Lock());
  ASSERT_TRUE(mutex.Lock(0));
  EXPECT_FALSE(OnOtherThread([&] { return mutex.Lock(1); })) << "a 1 ms try must fail while the mutex is held";
  EXPECT_FALSE(OnOtherThread([&] { return mutex.Lock(0); }));

  // One unlock of two: still owned.
  ASSERT_TRUE(mutex.Unlock());
  EXPECT_FALSE(OnOtherThread([&] { return mutex.Lock(0); }));
  ASSERT_TRUE(mutex.Unlock());
  EXPECT_FALSE(mutex.Unlock()) << "no ownership left to release";

  EXPECT_TRUE(OnOtherThread([&] { return mutex.Lock(0) && mutex.Unlock(); }));
}

TEST(SyncMutex, UnlockByANonOwnerFailsAndChangesNothing) {
  SyncMutex mutex;
  ASSERT_TRUE(mutex.Lock(INFINITE));
  EXPECT_FALSE(OnOtherThread([&] { return mutex.Unlock(); }));
  EXPECT_FALSE(OnOtherThread([&] { return mutex.Lock(0); })) << "the owner still holds it";
  EXPECT_TRUE(mutex.Unlock());
}

TEST(SyncMutex, CreatedOwnedBelongsToTheCreator) {
  SyncMutex mutex(true);
  EXPECT_FALSE(OnOtherThread([&] { return mutex.Lock(1); }));
  EXPECT_TRUE(mutex.Unlock());
  EXPECT_FALSE(mutex.Unlock());
}

TEST(SyncMutex, WaiterTakesOverFromAnOwnerThatEnded) {
  SyncMutex mutex;
  std::thread([&] { ASSERT_TRUE(mutex.Lock()); }).join();
  EXPECT_EQ(mutex.Wait(0), SyncWait::Abandoned);
  EXPECT_TRUE(mutex.Unlock());
  EXPECT_EQ(mutex.Wait(0), SyncWait::Signalled) << "usable again after the hand-over";
  EXPECT_TRUE(mutex.Unlock());
}

TEST(SyncMutex, BlockedWaiterGetsItWhenReleased) {
  SyncMutex mutex;
  SyncEvent started(true, false);
  ASSERT_TRUE(mutex.Lock());
  std::thread waiter([&] {
    started.Set();
    EXPECT_TRUE(mutex.Lock(INFINITE));
    EXPECT_TRUE(mutex.Unlock());
  });
  ASSERT_EQ(started.Wait(INFINITE), SyncWait::Signalled);
  ASSERT_TRUE(mutex.Unlock());
  waiter.join();
}

TEST(SyncEvent, ManualResetStaysSignalledUntilReset) {
  SyncEvent event(true, false);
  EXPECT_TRUE(event.IsManualReset());
  EXPECT_EQ(event.Wait(0), SyncWait::TimedOut);
  event.Set();
  EXPECT_EQ(event.Wait(0), SyncWait::Signalled);
  EXPECT_EQ(event.Wait(1), SyncWait::Signalled);
  event.Reset();
  EXPECT_EQ(event.Wait(1), SyncWait::TimedOut);
}

TEST(SyncEvent, AutoResetReleasesOneWait) {
  SyncEvent event(false, true);
  EXPECT_EQ(event.Wait(0), SyncWait::Signalled);
  EXPECT_EQ(event.Wait(0), SyncWait::TimedOut);
  event.Set();
  event.Set();  // no count: two sets still release one wait
  EXPECT_EQ(event.Wait(0), SyncWait::Signalled);
  EXPECT_EQ(event.Wait(1), SyncWait::TimedOut);
}

TEST(SyncEvent, ManualSetReleasesEveryWaiter) {
  SyncEvent event(true, false);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      if (event.Wait(INFINITE) == SyncWait::Signalled) ++released;
    });
  }
  event.Set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released, 3);
}

TEST(SyncEvent, SetFromAnotherThreadWakesAnInfiniteWait) {
  SyncEvent event(false, false);
  std::thread setter([&] { event.Set(); });
  EXPECT_EQ(event.Wait(INFINITE), SyncWait::Signalled);
  setter.join();
}

TEST(SyncCriticalSection, RecursiveForItsOwner) {
  SyncCriticalSection cs;
  cs.Enter();
  EXPECT_TRUE(cs.TryEnter());
  EXPECT_FALSE(OnOtherThread([&] { return cs.TryEnter(); }));
  cs.Leave();
  EXPECT_FALSE(OnOtherThread([&] { return cs.TryEnter(); }));
  cs.Leave();
  EXPECT_TRUE(OnOtherThread([&] {
    const bool entered = cs.TryEnter();
    if (entered) cs.Leave();
    return entered;
  }));
}

TEST(SyncInterlocked, ReturnsTheNewValueAndWrapsAtTheEnds) {
  std::atomic<LONG> v{INT32_MAX};
  EXPECT_EQ(InterlockedIncrement(&v), INT32_MIN);
  EXPECT_EQ(InterlockedDecrement(&v), INT32_MAX);
  v = 0;
  EXPECT_EQ(InterlockedDecrement(&v), -1);
  EXPECT_EQ(InterlockedIncrement(&v), 0);
}

TEST(SyncTime, TickCountIsMonotonicMillisecondsInThirtyTwoBits) {
  const QWORD wide = GetTickCount64();
  const DWORD before = GetTickCount();
  EXPECT_LE(before - static_cast<DWORD>(wide), 1u) << "the low 32 bits of the wide count";
  usleep(5000);
  const DWORD elapsed = GetTickCount() - before;
  EXPECT_GE(elapsed, 4u);
  EXPECT_LT(elapsed, 60000u);
}

TEST(SyncIds, ThreadAndProcessIds) {
  const DWORD mine = GetCurrentThreadId();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(GetCurrentThreadId(), mine);
  EXPECT_NE(OnOtherThread([] { return GetCurrentThreadId(); }), mine);
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  EXPECT_EQ(OnOtherThread([] { return GetCurrentProcessId(); }), GetCurrentProcessId());
}

}  // namespace
