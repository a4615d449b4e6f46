// The memory reserve given back from several threads at once, as the
// server's workers may when the heap runs out in two of them together: it is
// freed once, and a later release or the end of the reserve frees nothing.
#include "base/memory_reserve.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

namespace dix {
namespace {

TEST(MemoryReserveTest, ThreadsRacingToGiveItBackFreeItOnce) {
  constexpr int kThreads = 8;
  for (int round = 0; round < 200; ++round) {
    MemoryReserve reserve;
    ASSERT_TRUE(reserve.held());
    std::atomic<int> waiting{kThreads};
    std::atomic<int> thrown{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        // All start together, to meet in the release.
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        if (t % 2 == 0) {
          MemoryReserve::Release();
          return;
        }
        try {
          MemoryReserve::OutOfMemory();
        } catch (const std::bad_alloc&) {
          thrown.fetch_add(1);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(reserve.held());
    EXPECT_EQ(thrown.load(), kThreads / 2);
    MemoryReserve::Release();  // nothing left to free
  }
}

}  // namespace
}  // namespace dix
