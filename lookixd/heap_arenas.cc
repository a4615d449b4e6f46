#include "lookixd/heap_arenas.h"

#include <malloc.h>
#include <sys/resource.h>

#include <initializer_list>

namespace dix::lookixd {

bool UnderMemoryLimit() {
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
  }
  return false;
}

bool ShareOneHeapUnderMemoryLimit() {
  // Without a limit, heaps of their own spare the threads a shared lock:
  // the allocating answers run several times faster.
  return UnderMemoryLimit() && mallopt(M_ARENA_MAX, 1) == 1;
}

}  // namespace dix::lookixd
