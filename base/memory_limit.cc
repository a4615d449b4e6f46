/*
 * Looks at the soft limits on address space and data; a query that fails counts as no limit.
 */
#include "base/memory_limit.h"

#include <sys/resource.h>

#include <initializer_list>

namespace dix {

bool UnderMemoryLimit() {
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
  }
  return false;
}

}  // namespace dix
