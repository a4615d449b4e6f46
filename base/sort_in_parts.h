// A long sort split over threads: the items cut into parts of about one
// size, each part sorted at once, then neighbours merged two by two, each
// round's merges at once. With an order under which no two items are
// equivalent, there is one sorted sequence, so this is the order std::sort
// gives; every caller's order tells all its items apart.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/beside.h"

namespace dix {

/// Sorts `items` by `less` in `parts` parts at once (one part: std::sort on
/// the caller's thread). Throws std::bad_alloc when a thread is not to be
/// had; `items` is then some order of the same items.
template <class T, class Less>
void SortInParts(std::vector<T>& items, size_t parts, const Less& less) {
  parts = std::clamp<size_t>(parts, 1, std::max<size_t>(items.size(), 1));
  const auto begin = items.begin();
  if (parts == 1) {
    std::sort(begin, items.end(), less);
    return;
  }
  std::vector<size_t> bounds(parts + 1);
  for (size_t i = 0; i <= parts; ++i) bounds[i] = items.size() * i / parts;
  EachPartAtOnce(parts, [&](size_t p) {
    std::sort(begin + static_cast<std::ptrdiff_t>(bounds[p]),
              begin + static_cast<std::ptrdiff_t>(bounds[p + 1]), less);
  });
  // Round by round, part p (a multiple of twice `width`) takes in the
  // sorted run after it, `width` parts on.
  for (size_t width = 1; width < parts; width *= 2) {
    const size_t merges = (parts - 1) / (2 * width) + 1;
    EachPartAtOnce(merges, [&](size_t m) {
      const size_t p = m * 2 * width;
      if (p + width >= parts) return;  // no run after this one yet
      const auto at = [&](size_t part) {
        return begin + static_cast<std::ptrdiff_t>(bounds[std::min(part, parts)]);
      };
      std::inplace_merge(at(p), at(p + width), at(p + 2 * width), less);
    });
  }
}

}  // namespace dix
