/*
 * Finds a line by its byte offset and keeps its compound count in one byte. The constructor
 * records where lines start and where each bucket's share of them begins; LineAt searches one
 * bucket, and Of uses the position found to load or fill counts_. After construction only counts_
 * changes, through atomics.
 */
#include "reader/compound_table.h"

#include <algorithm>
#include <cstring>

namespace dix::reader {
namespace {

// A line's count in one byte: 1 + its compounds (up to kMostCompounds),
// or, when its text was cut, kCutFrom + its compounds (a cut text stops
// the count before kMostCompounds).
constexpr unsigned kCutFrom = kMostCompounds + 2;
static_assert(kCutFrom + kMostCompounds - 1 <= 255);

// 0 stays free to mean not counted: 3 compounds pack to 4, or to kCutFrom + 3 when cut.
uint8_t Packed(const CompoundCount& count) {
  return static_cast<uint8_t>(count.compounds + (count.cut ? kCutFrom : 1));
}

CompoundCount Unpacked(uint8_t kept) {
  if (kept >= kCutFrom) return {kept - kCutFrom, true};
  return {kept - 1u, false};
}

bool Fits(const CompoundCount& count) {
  return count.compounds <= (count.cut ? kMostCompounds - 1 : kMostCompounds);
}

}  // namespace

CompoundTable::CompoundTable(std::string_view dictionary) : dictionary_(dictionary) {
  const size_t size = dictionary.size();
  const size_t buckets = (size >> kBucketBits) + 1;
  starts_.reserve(size / 48 + 1);
  buckets_.reserve(buckets + 1);
  const char* bytes = dictionary.data();
  for (size_t at = 0; at < size;) {
    // Buckets in which no line starts are filled in too: lines at 0, 100 and 300 of 600 bytes give
    // buckets_ 0, 2, 3, 3, so bucket 1 holds starts_[2] alone.
    while (buckets_.size() <= at >> kBucketBits) {
      buckets_.push_back(static_cast<uint32_t>(starts_.size()));
    }
    starts_.push_back(static_cast<uint32_t>(at));
    const void* lf = std::memchr(bytes + at, '\n', size - at);
    if (lf == nullptr) break;
    at = static_cast<size_t>(static_cast<const char*>(lf) - bytes) + 1;
  }
  while (buckets_.size() <= buckets) buckets_.push_back(static_cast<uint32_t>(starts_.size()));
  // make_unique zeroes the array, so every line begins as not counted.
  counts_ = std::make_unique<std::atomic<uint8_t>[]>(starts_.size());
}

int64_t CompoundTable::LineAt(uint32_t offset) const {
  const size_t bucket = offset >> kBucketBits;
  if (bucket + 1 >= buckets_.size()) return -1;
  const auto begin = starts_.begin() + buckets_[bucket];
  const auto end = starts_.begin() + buckets_[bucket + 1];
  const auto found = std::lower_bound(begin, end, offset);
  return found != end && *found == offset ? found - starts_.begin() : -1;
}

CompoundCount CompoundTable::Of(uint32_t line) const {
  const int64_t at = LineAt(line);
  if (at >= 0) {
    // Another thread may count the same line meanwhile: both find the same.
    const uint8_t kept = counts_[at].load(std::memory_order_relaxed);
    if (kept != 0) return Unpacked(kept);
  }
  // An offset that starts no line is counted afresh at each call; one past the end gets empty
  // text, since substr would throw.
  const CompoundCount count = CompoundsOf(
      line < dictionary_.size() ? dictionary_.substr(line, kCompoundBytes) : std::string_view());
  if (at >= 0 && Fits(count)) counts_[at].store(Packed(count), std::memory_order_relaxed);
  return count;
}

size_t CompoundTable::memory() const {
  return starts_.capacity() * sizeof(uint32_t) + buckets_.capacity() * sizeof(uint32_t) +
         starts_.size();
}

}  // namespace dix::reader
