// A dictionary's lines split into parts that are walked at once, each on a
// thread of its own: for the tables a reader that holds its dictionary
// makes as it opens. A table made of the parts' results put together in
// their order is the table one walk of all the lines makes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "base/beside.h"
#include "base/memory_limit.h"

namespace dix::reader {

/// How many parts the lines from `from` of `bytes` are walked in: a few,
/// none smaller than it is worth a thread for; one under a memory limit,
/// where each thread's stack takes from it.
inline size_t LinePartCount(std::string_view bytes, size_t from) {
  if (UnderMemoryLimit()) return 1;
  constexpr size_t kMostParts = 4;
  constexpr size_t kLeastBytes = 512 * 1024;
  const size_t size = bytes.size() > from ? bytes.size() - from : 0;
  return std::clamp<size_t>(size / kLeastBytes, 1, kMostParts);
}

/// Calls `walk(part, begin, end)` for each of `parts` parts of the lines of
/// `bytes` from `from` (the start of the first line to walk): the first
/// from `from`, each one after it from the start of a line, the last to the
/// end. The first runs on the caller's thread, the others beside it. Throws
/// what a part threw (a want of memory first), once every part has ended.
template <class Walk>
void ForEachLinePart(std::string_view bytes, size_t from, size_t parts, const Walk& walk) {
  std::vector<size_t> starts(parts + 1, bytes.size());
  starts[0] = from;
  for (size_t i = 1; i < parts; ++i) {
    const size_t at = std::max(starts[i - 1], from + (bytes.size() - from) / parts * i);
    // The first line start at `at` or after it.
    const size_t lf = at == 0 ? 0 : bytes.find('\n', at - 1);
    starts[i] = lf == std::string_view::npos ? bytes.size() : at == 0 ? 0 : lf + 1;
  }
  EachPartAtOnce(parts, [&](size_t i) { walk(i, starts[i], starts[i + 1]); });
}

}  // namespace dix::reader
