#include "core_alloc.h"

#include <atomic>
#include <cstdlib>

#include "tts.h"

namespace {
std::atomic<int32_t> g_allowed{-1};
std::atomic<int32_t> g_live{0};
}  // namespace

void *core_calloc(size_t count, size_t size) {
  int32_t allowed = g_allowed.load();
  if (allowed == 0) return nullptr;
  if (allowed > 0) g_allowed.store(allowed - 1);
  void *p = std::calloc(count, size);
  if (p) ++g_live;
  return p;
}

void core_free(void *block) {
  if (!block) return;
  --g_live;
  std::free(block);
}

namespace test_alloc {
void fail_after(int32_t n) { g_allowed.store(n); }
void reset() { g_allowed.store(-1); }
int32_t live_blocks() { return g_live.load(); }
}  // namespace test_alloc
