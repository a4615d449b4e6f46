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

}  // namespace dix::lookixd
