#include "sync/sync.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

[[maybe_unused]] timespec MonotonicDeadline(DWORD timeoutMs) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t ns = static_cast<int64_t>(now.tv_nsec) + static_cast<int64_t>(timeoutMs % 1000u) * 1000000;
  timespec deadline{};
  deadline.tv_sec = now.tv_sec + static_cast<time_t>(timeoutMs / 1000u) + static_cast<time_t>(ns / 1000000000);
  deadline.tv_nsec = static_cast<long>(ns % 1000000000);
  return deadline;
}

}  // namespace

// ---- SyncMutex ----
// A recursive, robust pthread mutex: recursion and the owner check on unlock
// come from the recursive type, the hand-over of an abandoned mutex from the
// robust attribute.

SyncMutex::SyncMutex(bool initiallyOwned) {
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0) return;
  const bool ok = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
                  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
                  pthread_mutex_init(&mutex_, &attr) == 0;
  pthread_mutexattr_destroy(&attr);
  valid_ = ok;
  if (valid_ && initiallyOwned) Wait(INFINITE);
}

SyncMutex::~SyncMutex() {
  if (valid_) pthread_mutex_destroy(&mutex_);
}

SyncWait SyncMutex::Wait(DWORD timeoutMs) {
  if (!valid_) return SyncWait::Failed;
  int rc;
  if (timeoutMs == INFINITE) {
    rc = pthread_mutex_lock(&mutex_);
  } else if (timeoutMs == 0) {
    rc = pthread_mutex_trylock(&mutex_);
  } else {
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer sees no pthread_mutex_clocklock: on the wall clock
    // there, in slices, so that a jump of the clock costs at most a slice.
    const QWORD end = GetTickCount64() + timeoutMs;
    do {
      const QWORD now = GetTickCount64();
      timespec slice{};
      clock_gettime(CLOCK_REALTIME, &slice);
      const int64_t ns = slice.tv_nsec + static_cast<int64_t>(std::min<QWORD>(end > now ? end - now : 0, 10)) * 1000000;
      slice.tv_sec += static_cast<time_t>(ns / 1000000000);
      slice.tv_nsec = static_cast<long>(ns % 1000000000);
      rc = pthread_mutex_timedlock(&mutex_, &slice);
    } while (rc == ETIMEDOUT && GetTickCount64() < end);
#else
    const timespec deadline = MonotonicDeadline(timeoutMs);
    rc = pthread_mutex_clocklock(&mutex_, CLOCK_MONOTONIC, &deadline);
#endif
  }
  switch (rc) {
    case 0:
      owner_.store(GetCurrentThreadId(), std::memory_order_relaxed);
      ++depth_;
      return SyncWait::Signalled;
    case EOWNERDEAD:
      // The caller owns it now; mark the state consistent so that it stays
      // usable after this owner releases it. The dead owner's levels went
      // with it.
      pthread_mutex_consistent(&mutex_);
      owner_.store(GetCurrentThreadId(), std::memory_order_relaxed);
      depth_ = 1;
      return SyncWait::Abandoned;
    case EBUSY:
    case ETIMEDOUT:
      return SyncWait::TimedOut;
    default:
      return SyncWait::Failed;
  }
}

// The owner check is ours: a thread that does not hold the mutex never
// reaches pthread_mutex_unlock (whose answer for a wrong thread the system
// gives, but which tools that watch lock use rightly report as a fault).
bool SyncMutex::Unlock() {
  if (!valid_ || owner_.load(std::memory_order_relaxed) != GetCurrentThreadId()) return false;
  if (--depth_ == 0) owner_.store(0, std::memory_order_relaxed);
  return pthread_mutex_unlock(&mutex_) == 0;
}

// ---- SyncEvent ----

SyncEvent::SyncEvent(bool manualReset, bool initiallySignalled)
    : manual_(manualReset), signalled_(initiallySignalled) {}

SyncWait SyncEvent::Wait(DWORD timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto ready = [this] { return signalled_; };
  if (timeoutMs == INFINITE) {
    cond_.wait(lock, ready);
  } else if (!cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return SyncWait::TimedOut;
  }
  if (!manual_) signalled_ = false;
  return SyncWait::Signalled;
}

void SyncEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
  }
  if (manual_) {
    cond_.notify_all();
  } else {
    cond_.notify_one();
  }
}

void SyncEvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = false;
}

// ---- time and ids ----

QWORD GetTickCount64() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<QWORD>(now.tv_sec) * 1000u + static_cast<QWORD>(now.tv_nsec) / 1000000u;
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
