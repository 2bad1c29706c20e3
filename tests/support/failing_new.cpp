/*
 * Replaces global new and delete with counted calls to malloc and free. The forms of new defined
 * here go through Allocate, where FailIn can make one allocation of the calling thread fail; the
 * deletes go through Release. The countdown and its flag belong to each thread, but the live count
 * is shared, since a block may be freed on another thread.
 */
#include "failing_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local long t_failIn = -1;  // allocations left before the one that fails; -1: none fails
thread_local bool t_failed = false;
thread_local long t_count = 0;
std::atomic<long> g_live{0};

void *Allocate(size_t n, bool nothrow) {
  ++t_count;
  // FailIn(2) serves two allocations, fails the third at 0 and leaves the countdown at -1, so just
  // one fails.
  if (t_failIn >= 0 && t_failIn-- == 0) {
    t_failed = true;
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like a failure.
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

namespace failing_new {

void FailIn(long n) {
  t_failIn = n;
  t_failed = false;
}
bool Failed() { return t_failed; }
long Count() { return t_count; }
long Live() { return g_live.load(); }

}  // namespace failing_new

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
