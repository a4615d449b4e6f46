// For a reader that holds its dictionary in memory: each line's compounds
// (kRankCompounds, word_rank.h), counted the first time a lookup ranks the
// line and kept, so that the lines of a common word are not walked again
// for every lookup that finds them. Any number of threads may use a table.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "reader/word_rank.h"

namespace dix::reader {

class CompoundTable {
 public:
  /// The table of `dictionary` (the whole dictionary's bytes, which stay
  /// while the table is used): one pass finds where its lines start.
  explicit CompoundTable(std::string_view dictionary);

  /// CompoundsOf the dictionary's kCompoundBytes bytes from `line` on (at
  /// most), what a lookup ranks the line by. Counted at the first call
  /// for a line, kept after; `line` need not start a line.
  CompoundCount Of(uint32_t line) const;

  /// The memory the table holds, about.
  size_t memory() const;

 private:
  /// The position of the line that starts at `offset` in starts_, or -1.
  int64_t LineAt(uint32_t offset) const;

  static constexpr int kBucketBits = 8;
  std::string_view dictionary_;
  std::vector<uint32_t> starts_;   // every line's start, ascending
  std::vector<uint32_t> buckets_;  // the first of starts_ in each 256 bytes, and the end
  // Of each line: 0 not counted yet, else 1 + its compounds, + 128 if cut.
  std::unique_ptr<std::atomic<uint8_t>[]> counts_;
};

}  // namespace dix::reader
