// The core's allocation functions for tests, with failure injection and a
// count of live blocks, so tests can check that nothing leaks.
#pragma once

#include <cstdint>

namespace test_alloc {
// The next `n` allocations succeed, then every one fails until reset().
void fail_after(int32_t n);
void reset();
int32_t live_blocks();
}  // namespace test_alloc
