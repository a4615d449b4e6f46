#include "tests/budget_allocator.h"

namespace dix {

void BudgetAllocator::Took(size_t n) {
  in_use_ += n;
  if (in_use_ > peak_) peak_ = in_use_;
}

uint8_t* BudgetAllocator::Allocate(size_t n) {
  if (!Fits(n)) return nullptr;
  uint8_t* block = pool_.Allocate(n);
  if (block != nullptr) Took(n);
  return block;
}

void BudgetAllocator::Release(uint8_t* block, size_t n) {
  pool_.Release(block, n);
  in_use_ -= n;
}

uint8_t* BudgetAllocator::Grow(uint8_t* block, size_t n, size_t new_n) {
  // The old block counts until the new one is had, even when they are one.
  if (!Fits(new_n)) return nullptr;
  uint8_t* grown = pool_.Grow(block, n, new_n);
  if (grown == nullptr) return nullptr;
  Took(new_n);
  in_use_ -= n;
  return grown;
}

}  // namespace dix
