// Where posting-list blocks come from. A failed allocation is an expected
// event: the posting store answers it with a spill.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dix {

class BlockAllocator {
 public:
  virtual ~BlockAllocator() = default;
  /// A block of exactly `n` bytes, or null when none can be had.
  virtual uint8_t* Allocate(size_t n) = 0;
  /// Gives back a block that Allocate(n) returned.
  virtual void Release(uint8_t* block, size_t n) = 0;
};

/// Blocks from the process heap.
class HeapAllocator : public BlockAllocator {
 public:
  uint8_t* Allocate(size_t n) override;
  void Release(uint8_t* block, size_t n) override;
};

/// Heap blocks, but never more than `budget` bytes of them at once: lets a
/// test or a benchmark run out of memory on demand.
class BudgetAllocator : public BlockAllocator {
 public:
  explicit BudgetAllocator(size_t budget) : budget_(budget) {}
  uint8_t* Allocate(size_t n) override;
  void Release(uint8_t* block, size_t n) override;
  size_t in_use() const { return in_use_; }
  size_t peak() const { return peak_; }
  void set_budget(size_t budget) { budget_ = budget; }

 private:
  HeapAllocator heap_;
  size_t budget_;
  size_t in_use_ = 0;
  size_t peak_ = 0;
};

}  // namespace dix
