// A block allocator that runs out of memory on demand, for the tests, the
// benchmarks and the fuzz harnesses of the posting store, spills and joins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "builder/block_allocator.h"

namespace dix {

/// Pool blocks, but never more than `budget` bytes of them at once: lets a
/// test or a benchmark run out of memory on demand. Counts exact sizes.
class BudgetAllocator : public BlockAllocator {
 public:
  explicit BudgetAllocator(size_t budget) : budget_(budget) {}
  uint8_t* Allocate(size_t n) override;
  void Release(uint8_t* block, size_t n) override;
  uint8_t* Grow(uint8_t* block, size_t n, size_t new_n) override;
  size_t in_use() const { return in_use_; }
  size_t peak() const { return peak_; }
  void set_budget(size_t budget) { budget_ = budget; }

 private:
  bool Fits(size_t n) const { return n <= budget_ && in_use_ <= budget_ - n; }
  void Took(size_t n);

  PoolAllocator pool_;
  size_t budget_;
  size_t in_use_ = 0;
  size_t peak_ = 0;
};

}  // namespace dix
