#include "check/word_limit_search.h"

#include <limits>

#include "check/rebuild.h"
#include "index_format/keywords.h"

namespace dix::check {

std::optional<int> FindWordLimit(const IndexImage& image, const DictionaryText& dictionary,
                                 int tried) {
  if (image.fault() || image.values().reverse()) return std::nullopt;
  const std::string& want = image.bytes();
  // The size of the index a build with `limit` writes; a build that fails
  // (a list past the join's limit) fails with any larger limit too.
  std::optional<std::string> built;
  auto size_with = [&](int limit) {
    Rebuilt rebuilt = RebuildIndex(image.values(), dictionary.bytes(), limit);
    built = std::move(rebuilt.index);
    return built ? built->size() : std::numeric_limits<size_t>::max();
  };
  const size_t tried_size = size_with(tried);
  if (built && *built == want) return std::nullopt;  // `tried` itself
  // The smallest limit in [lo, hi] whose build is at least as large as the
  // index.
  int lo = tried_size < want.size() ? tried + 1 : 1;
  int hi = tried_size < want.size() ? kLargestWordLimit : tried - 1;
  if (lo > hi) return std::nullopt;
  std::optional<int> found;
  bool same = false;  // the build with `found` is the index
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (size_with(mid) >= want.size()) {
      found = mid;
      same = built && *built == want;
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return same ? found : std::nullopt;
}

}  // namespace dix::check
