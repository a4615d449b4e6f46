// Whether the process runs under a limit of memory: then every thread's
// stack and heap takes from it, and work is better done with few threads.
#pragma once

namespace dix {

/// Whether the soft limit on address space or on data is finite.
bool UnderMemoryLimit();

}  // namespace dix
