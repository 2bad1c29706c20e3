#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "locks.h"

namespace {

// Runs `body` on another thread while it holds `mutex`.
template <class Body>
void WhileHeldElsewhere(CMutexObject& mutex, Body body) {
  std::atomic<int> stage{0};
  std::thread owner([&] {
    mutex.Lock(INFINITE);
    stage = 1;
    while (stage != 2) std::this_thread::yield();
    mutex.Unlock();
  });
  while (stage != 1) std::this_thread::yield();
  body();
  stage = 2;
  owner.join();
}

TEST(Locks, TryForOneMillisecondOnAMutexHeldElsewhere) {
  CMutexObject mutex;
  WhileHeldElsewhere(mutex, [&] {
    EXPECT_FALSE(mutex.Lock(1));
    {
      CScopedLock guard(&mutex);
      EXPECT_FALSE(guard.Lock(1));
      EXPECT_FALSE(guard.IsHeld());
    }                              // releases nothing
    EXPECT_FALSE(mutex.Unlock());  // not the owner
  });
  EXPECT_TRUE(mutex.Lock(1));
  EXPECT_TRUE(mutex.Unlock());
}

TEST(Locks, MutexIsRecursiveForItsOwner) {
  CMutexObject mutex;
  ASSERT_TRUE(mutex.Lock(0));
  ASSERT_TRUE(mutex.Lock(0));
  EXPECT_TRUE(mutex.Unlock());
  // Still owned after one unlock: another thread cannot take it.
  std::thread([&] { EXPECT_FALSE(mutex.Lock(1)); }).join();
  EXPECT_TRUE(mutex.Unlock());
  EXPECT_FALSE(mutex.Unlock());
  std::thread([&] {
    EXPECT_TRUE(mutex.Lock(1));
    mutex.Unlock();
  }).join();
}

TEST(Locks, CreatedOwnedByTheConstructingThread) {
  CMutexObject mutex(TRUE);
  std::thread([&] { EXPECT_FALSE(mutex.Lock(1)); }).join();
  EXPECT_TRUE(mutex.Unlock());
  EXPECT_FALSE(mutex.Unlock());
}

TEST(Locks, ScopedLockReleasesExactlyOnce) {
  CMutexObject mutex;
  {
    CScopedLock guard(&mutex, TRUE);
    EXPECT_TRUE(guard.IsHeld());
    EXPECT_TRUE(guard.Lock(0));  // already held: kept, not taken twice
    EXPECT_TRUE(guard.Unlock());
    EXPECT_FALSE(guard.Unlock());
  }
  EXPECT_FALSE(mutex.Unlock());  // nothing left to release
  { CScopedLock guard(&mutex, TRUE); }
  std::thread([&] {
    EXPECT_TRUE(mutex.Lock(1));
    mutex.Unlock();
  }).join();
}

TEST(Locks, EventAndCriticalSection) {
  CEventObject event(FALSE, TRUE);
  EXPECT_FALSE(event.Lock(1));
  event.GetEvent()->Set();
  EXPECT_TRUE(event.Lock(0));
  EXPECT_TRUE(event.Lock(0));  // manual reset stays signalled
  EXPECT_FALSE(event.Unlock());
  EXPECT_TRUE(event.Lock(0));  // Unlock changed nothing
  event.GetEvent()->Reset();
  EXPECT_FALSE(event.Lock(0));

  CEventObject automatic(TRUE, FALSE);
  EXPECT_TRUE(automatic.Lock(0));
  EXPECT_FALSE(automatic.Lock(0));

  CCritSecObject section;
  EXPECT_EQ(section.GetHandle(), nullptr);
  EXPECT_TRUE(section.Lock(0));
  EXPECT_TRUE(section.Lock(0));
  EXPECT_TRUE(section.Unlock());
  EXPECT_TRUE(section.Unlock());
  LONG previous = 0;
  EXPECT_TRUE(section.Unlock(1, &previous));
}

TEST(Locks, AnObjectWithoutHandleNeverLocks) {
  CMutexObject named(FALSE, "Global\\Name");
  EXPECT_EQ(named.GetHandle(), nullptr);
  EXPECT_FALSE(named.Lock(INFINITE));
  EXPECT_FALSE(named.Unlock());
  CScopedLock guard(&named, TRUE);
  EXPECT_FALSE(guard.IsHeld());
}

}  // namespace
