// Which of a few copies of a shared thing a thread uses: each thread keeps
// to one, given in turn as threads first ask, so that the server's workers
// (no more than 16) each have their own and take no lock another takes.
#pragma once

#include <atomic>
#include <cstddef>

namespace dix::lookixd {

/// How many copies a thing shared by every query keeps.
inline constexpr size_t kThreadShards = 16;

/// The calling thread's copy, below kThreadShards.
inline size_t ThreadShard() {
  static std::atomic<size_t> next{0};
  thread_local const size_t mine = next.fetch_add(1, std::memory_order_relaxed) % kThreadShards;
  return mine;
}

}  // namespace dix::lookixd
