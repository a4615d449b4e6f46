/*
 * Fits the process's open-file limit to the wanted number of clients and, where that can't be
 * done, cuts the number to fit. It reads the limit, asks for more if needed, then reads it again,
 * so the answer rests on what the system granted.
 */
#include "lookixd/open_file_limit.h"

#include <sys/resource.h>

#include <algorithm>

namespace dix::lookixd {

int FitOpenFileLimit(int clients, int& limit, bool& raised) {
  raised = false;
  rlimit current{};
  if (getrlimit(RLIMIT_NOFILE, &current) != 0) {
    limit = -1;
    return clients;
  }
  const rlim_t needed = static_cast<rlim_t>(clients) + kReservedDescriptors;
  if (current.rlim_cur == RLIM_INFINITY || current.rlim_cur >= needed) {
    limit = current.rlim_cur == RLIM_INFINITY ? -1 : static_cast<int>(current.rlim_cur);
    return clients;
  }
  const rlim_t before = current.rlim_cur;
  rlimit wanted = current;
  wanted.rlim_cur = needed;
  // A soft limit above the hard one is refused, so both rise together.
  if (wanted.rlim_max != RLIM_INFINITY && wanted.rlim_max < needed) wanted.rlim_max = needed;
  if (setrlimit(RLIMIT_NOFILE, &wanted) != 0) {
    // Without the privilege to raise the hard limit, go as far as it allows.
    wanted = current;
    wanted.rlim_cur = current.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &wanted) != 0) wanted = current;
  }
  getrlimit(RLIMIT_NOFILE, &current);
  raised = current.rlim_cur != before;
  limit = static_cast<int>(std::min<rlim_t>(current.rlim_cur, 1 << 30));
  // A limit of 256 leaves 192 clients; 64 or less leaves 0.
  return static_cast<int>(
      std::clamp<long long>(static_cast<long long>(limit) - kReservedDescriptors, 0, clients));
}

}  // namespace dix::lookixd
