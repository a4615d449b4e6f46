#include "builder/block_allocator.h"

#include <cstdlib>
#include <cstring>

namespace dix {

uint8_t* BlockAllocator::Grow(uint8_t* block, size_t n, size_t new_n) {
  uint8_t* grown = Allocate(new_n);
  if (grown == nullptr) return nullptr;
  if (n > 0) std::memcpy(grown, block, n);
  Release(block, n);
  return grown;
}

uint8_t* HeapAllocator::Allocate(size_t n) {
  return static_cast<uint8_t*>(std::malloc(n));
}

void HeapAllocator::Release(uint8_t* block, size_t /*n*/) {
  std::free(block);
}

}  // namespace dix
