// The one offset table of a run. Every write uses it: each spill fills it for
// its temporary index file, the direct write or the join for the final index.
#pragma once

#include <cstdint>
#include <vector>

#include "base/output_file.h"

namespace dix {

class OffsetTable {
 public:
  /// `entries` values, all 0.
  explicit OffsetTable(int entries) : entries_(static_cast<size_t>(entries), 0) {}

  uint32_t& operator[](int i) { return entries_[static_cast<size_t>(i)]; }
  uint32_t operator[](int i) const { return entries_[static_cast<size_t>(i)]; }
  int size() const { return static_cast<int>(entries_.size()); }

  /// Writes every entry as a little-endian 32-bit value.
  void WriteTo(OutputFile& out) const;

 private:
  std::vector<uint32_t> entries_;
};

}  // namespace dix
