// How many heaps the server's threads allocate from. The C library gives
// threads heaps of their own, each reserving 64 MiB of address space; under
// a limit on address space or data that those heaps would take much of, a
// few of them fill it, the threads left without one map every block apart,
// and memory freed in one heap (by a reload that ran out, say) cannot
// serve a query in another. So under such a limit every thread shares one
// heap: what any thread frees, every other can use again.
#pragma once

#include <sys/resource.h>

namespace dix::lookixd {

/// Whether, under a soft limit of `limit` bytes on address space or data,
/// `threads` threads share one heap: when heaps of their own would reserve
/// half the limit or more.
bool OneHeapUnder(rlim_t limit, unsigned threads);

/// Makes every thread of the server allocate from one heap when its limits
/// call for it. To be called before the first thread starts; returns
/// whether it did.
bool ShareOneHeapUnderMemoryLimit();

/// While it lives, every heap grows by 16 MiB more than an allocation
/// needs at a time, not the C library's 128 KiB: the first set's opening
/// makes its tables on several threads at once, and each growth of a heap
/// changes the memory map, which holds up every thread's page faults
/// meanwhile. Not under a memory limit, where room a heap holds unused may
/// be what another thread needs.
class LargeHeapSteps {
 public:
  LargeHeapSteps();
  ~LargeHeapSteps();
  LargeHeapSteps(const LargeHeapSteps&) = delete;
  LargeHeapSteps& operator=(const LargeHeapSteps&) = delete;

 private:
  bool set_ = false;
};

}  // namespace dix::lookixd
