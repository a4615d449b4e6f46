// How many heaps the server's threads allocate from. The C library gives
// threads heaps of their own, each reserving 64 MiB of address space; under
// a limit on address space or data, a few of those fill it, the threads
// left without one map every block apart, and memory freed in one heap (by
// a reload that ran out, say) cannot serve a query in another. So under
// such a limit every thread shares one heap: what any thread frees, every
// other can use again.
#pragma once

namespace dix::lookixd {

/// Whether the soft limit on address space or on data is finite.
bool UnderMemoryLimit();

/// Under a memory limit, makes every thread allocate from the one heap.
/// To be called before the first thread starts; returns whether it did.
bool ShareOneHeapUnderMemoryLimit();

}  // namespace dix::lookixd
