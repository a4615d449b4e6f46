#include "reader/rank_fields.h"

#include <algorithm>

namespace dix::reader {

uint32_t CompoundsAt(std::span<const std::string_view> sorted, size_t at, uint32_t most) {
  const std::string_view h = sorted[at];
  const auto begins = [&](size_t k) { return sorted[k].starts_with(h); };
  size_t same = at + 1;
  while (same < sorted.size() && sorted[same] == h) ++same;
  // Galloping from there: most headwords begin few others, and those that
  // begin with h follow it in byte order.
  size_t step = 1;
  size_t known = same;  // the first not known to begin with h
  while (known + step - 1 < sorted.size() && begins(known + step - 1) && known - same < most) {
    known += step;
    step *= 2;
  }
  const size_t to = std::min(known + step - 1, sorted.size());
  const size_t end = static_cast<size_t>(
      std::partition_point(sorted.begin() + static_cast<std::ptrdiff_t>(known),
                           sorted.begin() + static_cast<std::ptrdiff_t>(to),
                           [&](std::string_view s) { return s.starts_with(h); }) -
      sorted.begin());
  return static_cast<uint32_t>(std::min<size_t>(end - same, most));
}

}  // namespace dix::reader
