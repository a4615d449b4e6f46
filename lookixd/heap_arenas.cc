#include "lookixd/heap_arenas.h"

#include <malloc.h>

#include <initializer_list>

#include "base/memory_limit.h"
#include "lookixd/worker.h"

namespace dix::lookixd {
namespace {

/// The address space a thread's own heap reserves (64-bit glibc).
constexpr rlim_t kThreadHeapBytes = static_cast<rlim_t>(64) << 20;

/// Threads besides the workers: the main one, a reload's, and the two
/// that check and make tables beside it.
constexpr unsigned kOtherThreads = 4;

/// A heap's growth beyond an allocation's need: LargeHeapSteps', and the
/// C library's own.
constexpr int kLargeStep = 16 << 20;
constexpr int kLibraryStep = 128 << 10;

}  // namespace

bool OneHeapUnder(rlim_t limit, unsigned threads) {
  // Above it, heaps of their own spare the threads a shared lock: answers
  // that allocate much run many times faster.
  return limit != RLIM_INFINITY && limit / 2 < kThreadHeapBytes * threads;
}

bool ShareOneHeapUnderMemoryLimit() {
  const unsigned threads = WorkerCount() + kOtherThreads;
  bool one = false;
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) == 0) one = one || OneHeapUnder(limit.rlim_cur, threads);
  }
  return one && mallopt(M_ARENA_MAX, 1) == 1;
}

LargeHeapSteps::LargeHeapSteps() {
  if (!UnderMemoryLimit()) set_ = mallopt(M_TOP_PAD, kLargeStep) == 1;
}

LargeHeapSteps::~LargeHeapSteps() {
  if (set_) mallopt(M_TOP_PAD, kLibraryStep);
}

}  // namespace dix::lookixd
