/*
 * Blocks come from malloc, so a shortage returns null instead of throwing.
 */
#include "common/block_allocator.h"

#include <cstdlib>

namespace dix {

uint8_t* HeapAllocator::Allocate(size_t n) {
  return static_cast<uint8_t*>(std::malloc(n));
}

void HeapAllocator::Release(uint8_t* block, size_t /*n*/) {
  std::free(block);
}

uint8_t* BudgetAllocator::Allocate(size_t n) {
  // Subtracting avoids a sum that could wrap. With a budget of 100 and 60 in use, 40 passes and 41
  // gives null.
  if (n > budget_ || in_use_ > budget_ - n) return nullptr;
  uint8_t* block = heap_.Allocate(n);
  if (block == nullptr) return nullptr;
  in_use_ += n;
  if (in_use_ > peak_) peak_ = in_use_;
  return block;
}

void BudgetAllocator::Release(uint8_t* block, size_t n) {
  heap_.Release(block, n);
  in_use_ -= n;
}

}  // namespace dix
