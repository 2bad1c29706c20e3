// Allocation failures on demand. A test program that links
// prl_test_failing_new has its operator new replaced: on a thread that asks
// for it, the n-th allocation from then on fails (every other allocation,
// and every other thread, is served by malloc as usual), and the blocks
// given out are counted so that a test sees what a failure left behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace failing_new {

// On this thread, the n-th allocation from now on fails (0: the next one);
// -1: none fails.
void FailIn(long n);
// Whether the allocation FailIn asked for has failed.
bool Failed();
// Allocations asked for on this thread.
long Count();
// Blocks given out and not yet given back, on all threads.
long Live();

// Runs `step` with its n-th allocation failing, for n = 0, 1, ... until a
// run needs fewer allocations (the number of that run is returned); every
// failed run must leave no block behind, and `check` sees its result.
// Allocations 1 to `skip` are left alone.
template <class Step, class Check>
int FailEachAllocation(Step step, Check check, long skip = 0) {
  for (long n = 0; n < 100000; n = n == 0 && skip > 0 ? skip + 1 : n + 1) {
    const long live = Live();
    FailIn(n);
    const bool ok = step();
    const bool failed = Failed();
    FailIn(-1);
    const long kept = Live() - live;
    if (!failed) {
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

}  // namespace failing_new
