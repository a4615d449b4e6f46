// When LOOKIXD's threads share one heap: under limits that heaps of their
// own (64 MiB of address space each) would fill half of, and no others.
#include "lookixd/heap_arenas.h"

#include <gtest/gtest.h>

namespace dix::lookixd {
namespace {

constexpr rlim_t kMiB = static_cast<rlim_t>(1) << 20;

TEST(HeapArenasTest, OneHeapWhereTheThreadsHeapsWouldTakeHalfTheLimit) {
  const struct {
    rlim_t limit;
    unsigned threads;
    bool one;
  } cases[] = {
      {RLIM_INFINITY, 20, false},                          // no limit
      {200 * kMiB, 20, true},                              // a tight one
      {2559 * kMiB, 20, true},                             // 20 heaps of 64 MiB: just over half
      {2560 * kMiB, 20, false},                            // just half
      {8192 * kMiB, 20, false},   {200 * kMiB, 1, false},  // one thread's heap is a third of it
      {100 * kMiB, 1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OneHeapUnder(c.limit, c.threads), c.one) << c.limit / kMiB << " MiB, " << c.threads;
  }
}

}  // namespace
}  // namespace dix::lookixd
