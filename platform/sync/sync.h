// Locks, counters and time.
//
// SyncMutex: unnamed, optionally created owned by the constructing thread,
//   recursive for its owner (every successful lock needs its own unlock).
//   Lock(timeout) takes milliseconds: 0 tries once, INFINITE waits without
//   limit, anything else waits at most that long. Unlock by a thread that does
//   not own it fails and changes nothing. When the owner ends while it holds
//   the mutex, the next waiter takes it over and learns so
//   (SyncWait::Abandoned), as a wait on an abandoned mutex does on Windows.
// SyncEvent: manual reset (stays signalled until Reset; a Set releases every
//   waiter) or automatic reset (a Set releases one waiter, or the next one
//   to wait, and the event is unsignalled again).
// SyncCriticalSection: a recursive lock without time-out.
//
// Both SyncMutex and SyncEvent are SyncWaitable, so a holder of "some waitable
// object" can keep a pointer to the base and wait on it.
//
// GetTickCount: milliseconds of a monotonic clock as 32 bits (wraps after
// about 49.7 days; differences taken in 32-bit unsigned arithmetic stay
// right across the wrap). GetTickCount64: the same without truncation.
// GetCurrentThreadId / GetCurrentProcessId: the system's ids as 32 bits.
// InterlockedIncrement / InterlockedDecrement: atomic, returning the new
// value; they wrap at the ends of the 32-bit range.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "base/wintypes.h"

enum class SyncWait {
  Signalled,  // the object was signalled (a mutex: the caller now owns it)
  Abandoned,  // a mutex whose owner ended while holding it; the caller now owns it
  TimedOut,
  Failed,
};

// True for the two outcomes after which the caller holds the object.
constexpr bool SyncWaitSucceeded(SyncWait w) { return w == SyncWait::Signalled || w == SyncWait::Abandoned; }

class SyncWaitable {
 public:
  virtual ~SyncWaitable() = default;
  virtual SyncWait Wait(DWORD timeoutMs) = 0;
};

class SyncMutex final : public SyncWaitable {
 public:
  explicit SyncMutex(bool initiallyOwned = false);
  ~SyncMutex() override;
  SyncMutex(const SyncMutex&) = delete;
  SyncMutex& operator=(const SyncMutex&) = delete;

  // False when the system refused to create the mutex; every wait then fails.
  bool Valid() const { return valid_; }
  SyncWait Wait(DWORD timeoutMs) override;
  bool Lock(DWORD timeoutMs = INFINITE) { return SyncWaitSucceeded(Wait(timeoutMs)); }
  // Releases one level of the caller's ownership; false when the caller does
  // not own the mutex.
  bool Unlock();

 private:
  pthread_mutex_t mutex_;
  bool valid_ = false;
  // The holder's thread id (0: none) and its levels; only the holder
  // changes them, anyone may read the id to learn it is not the holder.
  std::atomic<DWORD> owner_{0};
  int depth_ = 0;
};

class SyncEvent final : public SyncWaitable {
 public:
  SyncEvent(bool manualReset, bool initiallySignalled);
  SyncEvent(const SyncEvent&) = delete;
  SyncEvent& operator=(const SyncEvent&) = delete;

  // Signalled, or TimedOut when the time passed first.
  SyncWait Wait(DWORD timeoutMs) override;
  void Set();
  void Reset();
  bool IsManualReset() const { return manual_; }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  const bool manual_;
  bool signalled_;
};

class SyncCriticalSection {
 public:
  SyncCriticalSection() = default;
  SyncCriticalSection(const SyncCriticalSection&) = delete;
  SyncCriticalSection& operator=(const SyncCriticalSection&) = delete;

  void Enter() { mutex_.lock(); }
  bool TryEnter() { return mutex_.try_lock(); }
  void Leave() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

DWORD GetTickCount();
QWORD GetTickCount64();
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

// The new value is worked out in unsigned arithmetic so that the wrap at the
// ends of the range is defined here as it is in the atomic itself.
inline LONG InterlockedIncrement(std::atomic<LONG>* value) {
  return static_cast<LONG>(static_cast<DWORD>(value->fetch_add(1)) + 1u);
}
inline LONG InterlockedDecrement(std::atomic<LONG>* value) {
  return static_cast<LONG>(static_cast<DWORD>(value->fetch_sub(1)) - 1u);
}
