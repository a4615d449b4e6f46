#include "check/word_limit_search.h"

#include <algorithm>
#include <limits>

#include "check/rebuild.h"
#include "index_format/keywords.h"

namespace dix::check {

std::optional<int> FindWordLimit(const IndexImage& image, const DictionaryText& dictionary,
                                 int tried, std::optional<size_t> tried_size) {
  if (image.fault() || image.values().reverse()) return std::nullopt;
  const std::string& want = image.bytes();
  // The size of the index a build with `limit` writes; a build that fails
  // (a list past the join's limit) fails with any larger limit too.
  std::optional<std::string> built;
  auto size_with = [&](int limit) {
    Rebuilt rebuilt = RebuildIndex(image.values(), dictionary.shared_bytes(), limit);
    built = std::move(rebuilt.index);
    return built ? built->size() : std::numeric_limits<size_t>::max();
  };
  if (!tried_size) {
    tried_size = size_with(tried);
    if (built && *built == want) return std::nullopt;  // `tried` itself
  }
  std::optional<int> found;
  bool same = false;  // the build with `found` is the index
  // Whether a build with `limit` is at least as large as the index.
  auto large_enough = [&](int limit) {
    if (size_with(limit) < want.size()) return false;
    found = limit;
    same = built && *built == want;
    return true;
  };
  // The smallest limit in [lo, hi] whose build is at least as large as the
  // index. Above `tried`, the limits just above it are the likely ones (an
  // index of 3 where 2 was tried): they are stepped through 1, 2, 4, ...
  // past `tried`, and the last step halved.
  int lo = *tried_size < want.size() ? tried + 1 : 1;
  int hi = *tried_size < want.size() ? kLargestWordLimit : tried - 1;
  if (lo > hi) return std::nullopt;
  if (*tried_size < want.size()) {
    for (int step = 1;; step *= 2) {
      const int at = std::min(tried + step, kLargestWordLimit);
      if (large_enough(at)) {
        hi = at - 1;
        break;
      }
      if (at == kLargestWordLimit) return std::nullopt;
      lo = at + 1;
    }
  }
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (large_enough(mid)) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return same ? found : std::nullopt;
}

}  // namespace dix::check
